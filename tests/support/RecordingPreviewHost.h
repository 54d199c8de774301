/*
 * Installs itself as the preview host for its lifetime and puts the previous one back on
 * destruction. Each load hands back the same preview member, and each show records its wait flag.
 */
#pragma once

#include "output/PreparedReport.h"
#include "output/PreviewHost.h"

namespace hof::test {

// Counts what a builder asks of the preview window.
class RecordingPreviewHost : public PreviewHost
{
public:
    RecordingPreviewHost() { m_previous = setPreviewHost(this); }
    ~RecordingPreviewHost() override { setPreviewHost(m_previous); }
    PreparedReport &loadPreview() override
    {
        ++loads;
        return preview;
    }
    void showPreview(bool wait) override
    {
        ++shows;
        waited = wait;
    }

    PreparedReport preview;
    int loads = 0;
    int shows = 0;
    bool waited = false;

private:
    PreviewHost *m_previous = nullptr;
};

} // namespace hof::test
