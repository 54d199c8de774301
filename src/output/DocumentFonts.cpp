#include "output/DocumentFonts.h"

#include "output/ReportFonts.h"

namespace hof {

int DocumentFonts::find(const QString &name, int sizeTwips, bool bold)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const FontEntry &f = *m_fonts[i];
        if (f.sizeTwips == sizeTwips && f.bold == bold && f.name == name)
            return int(i);
    }
    const int index = add(name, sizeTwips, bold);
    // The Kai and Ming faces draw Latin letters like a typewriter; numbers
    // and Latin-only texts take a serif face whose digits are half an em
    // wide, as the Windows Ming faces' are, so that the figures fit the
    // columns the reports were laid out for.
    const QString first = ReportFonts::families(name).value(0);
    if (first.startsWith(QStringLiteral("AR PL ")))
        m_fonts[size_t(index)]->latin = add(ReportFonts::latinCompanion(), sizeTwips, bold);
    return index;
}

int DocumentFonts::add(const QString &name, int sizeTwips, bool bold)
{
    FontEntry *sameFace = nullptr;
    for (const std::unique_ptr<FontEntry> &f : m_fonts)
        if (f->bold == bold && f->name == name)
            sameFace = f.get();
    m_fonts.push_back(std::make_unique<FontEntry>(name, sizeTwips, bold, m_tables.get(), sameFace));
    m_fonts.back()->index = int(m_fonts.size() - 1);
    return m_fonts.back()->index;
}

} // namespace hof
