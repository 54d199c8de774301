#include "output/PreviewHost.h"

#include "output/PreparedReport.h"

namespace hof {

PreviewHost::~PreviewHost() = default;

namespace {

class WindowlessHost : public PreviewHost
{
public:
    PreparedReport &loadPreview() override
    {
        // Kept to the end of the program on purpose: fonts must not be
        // released after the application object is gone.
        if (!m_preview)
            m_preview = new PreparedReport;
        return *m_preview;
    }
    void showPreview(bool) override {}
    void dropPreview() override
    {
        if (m_preview)
            m_preview->dropReport();
    }

private:
    PreparedReport *m_preview = nullptr;
};

WindowlessHost &windowlessHost()
{
    static WindowlessHost host;
    return host;
}

PreviewHost *g_host = nullptr;

} // namespace

PreviewHost &previewHost()
{
    return g_host ? *g_host : windowlessHost();
}

PreviewHost *setPreviewHost(PreviewHost *host)
{
    PreviewHost *previous = g_host;
    g_host = host;
    return previous;
}

} // namespace hof
