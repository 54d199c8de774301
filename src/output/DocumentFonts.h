#pragma once

#include "output/FaceMetricsTables.h"
#include "output/FontEntry.h"

#include <memory>
#include <vector>

namespace hof {

// The fonts a report document has used, each made once and kept for the
// document's life: display items name their font by its place in this list.
class DocumentFonts
{
public:
    // Place of the font with this face name, size and weight; made on first
    // use. A Kai or Ming face gets a Latin companion (see fontFor).
    int find(const QString &name, int sizeTwips, bool bold);

    FontEntry &operator[](size_t i) { return *m_fonts[i]; }
    const FontEntry &operator[](size_t i) const { return *m_fonts[i]; }
    size_t size() const { return m_fonts.size(); }

    // The font a text is drawn in: the Latin companion for Latin-only texts.
    FontEntry &fontFor(FontEntry &f, const QChar *s, qsizetype n)
    {
        if (f.latin >= 0 && isAscii(s, n))
            return *m_fonts[size_t(f.latin)];
        return f;
    }

private:
    static bool isAscii(const QChar *s, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            if (s[i].unicode() >= 0x80)
                return false;
        return true;
    }
    int add(const QString &name, int sizeTwips, bool bold);

    std::vector<std::unique_ptr<FontEntry>> m_fonts;
    std::unique_ptr<FaceMetricsTables> m_tables = std::make_unique<FaceMetricsTables>();
};

} // namespace hof
