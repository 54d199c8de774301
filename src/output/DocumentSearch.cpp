/*
 * Finds a text, in either case, inside each text run of a report's display pages, so a match never
 * spans two runs. matchesOnPage reads one page. step walks the pages in a circle for next and
 * previous. countPages keeps a match count per page, and count and ordinal sum those counts. The
 * counts last until the text changes or the document's generation or page count moves; step trusts
 * them only to skip empty pages.
 */
#include "output/DocumentSearch.h"

#include "output/DisplayPage.h"
#include "output/ReportDocument.h"

#include <QStringView>

#include <algorithm>

namespace hof {

void DocumentSearch::setText(const QString &text)
{
    m_text = text;
    // The counts belong to the old text, so emptying them makes countPages read the document again
    // and stops step from skipping pages.
    m_pageCounts.clear();
    m_total = 0;
}

std::vector<DocumentSearch::Match> DocumentSearch::matchesOnPage(int page) const
{
    std::vector<Match> out;
    if (m_text.isEmpty() || page < 1 || page > m_doc.pageCount())
        return out;
    const DisplayPage &pg = m_doc.displayPage(page);
    const qsizetype n = m_text.size();
    for (size_t r = 0; r < pg.runs.size(); ++r) {
        const DisplayPage::Run &run = pg.runs[r];
        if (run.len < n)
            continue;
        const QStringView text = QStringView(pg.strings[run.str]).mid(run.off, run.len);
        // The next search starts at at + n, so matches never overlap: in "aaa", "aa" is found
        // once, at 0.
        for (qsizetype at = text.indexOf(m_text, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(m_text, at + n, Qt::CaseInsensitive))
            out.push_back({page, int(r), int(at), int(n)});
    }
    return out;
}

namespace {
bool before(const DocumentSearch::Match &a, const DocumentSearch::Match &b)
{
    if (a.page != b.page)
        return a.page < b.page;
    if (a.run != b.run)
        return a.run < b.run;
    return a.from < b.from;
}
} // namespace

std::optional<DocumentSearch::Match> DocumentSearch::next(const std::optional<Match> &from, int startPage)
{
    return step(from, startPage, true);
}

std::optional<DocumentSearch::Match> DocumentSearch::previous(const std::optional<Match> &from, int startPage)
{
    return step(from, startPage, false);
}

std::optional<DocumentSearch::Match> DocumentSearch::step(const std::optional<Match> &from, int startPage,
                                                          bool forward)
{
    const int pages = m_doc.pageCount();
    if (m_text.isEmpty() || pages == 0)
        return std::nullopt;
    const int first = from ? from->page : std::clamp(startPage, 1, pages);
    // The start page is read twice: beyond the match first, and at the end
    // of the round for the matches on the other side of it.
    for (int i = 0; i <= pages; ++i) {
        // This wraps both ways into 1..pages. With 5 pages, first 2 and going back, i = 3 gives
        // ((1-3)%5+5)%5+1 = 4.
        const int page = ((first - 1 + (forward ? i : -i)) % pages + pages) % pages + 1;
        // A page is skipped only when current counts say it has no match; otherwise it is read.
        if (!stale() && !m_pageCounts.empty() && m_pageCounts[size_t(page - 1)] == 0)
            continue;
        std::vector<Match> matches = matchesOnPage(page);
        if (!forward)
            std::reverse(matches.begin(), matches.end());
        for (const Match &m : matches) {
            // On the first pass only matches beyond from qualify. When i = pages, the start page
            // is read again and any match on it qualifies.
            if (i > 0 || !from || (forward ? before(*from, m) : before(m, *from)))
                return m;
        }
    }
    return std::nullopt;
}

bool DocumentSearch::stale() const
{
    return m_generation != m_doc.generation() || m_pageCounts.size() != size_t(m_doc.pageCount());
}

void DocumentSearch::countPages()
{
    if (!m_pageCounts.empty() && !stale())
        return;
    const int pages = m_doc.pageCount();
    m_pageCounts.assign(size_t(pages), 0);
    m_total = 0;
    for (int p = 1; p <= pages; ++p) {
        const int n = int(matchesOnPage(p).size());
        m_pageCounts[size_t(p - 1)] = n;
        m_total += n;
    }
    m_generation = m_doc.generation();
}

int DocumentSearch::count()
{
    if (m_text.isEmpty())
        return 0;
    countPages();
    return m_total;
}

int DocumentSearch::ordinal(const Match &match)
{
    if (m_text.isEmpty())
        return 0;
    countPages();
    int before = 0;
    // Matches on earlier pages are summed from the counts; only the match's own page is read to
    // find its place.
    for (int p = 1; p < match.page && p <= int(m_pageCounts.size()); ++p)
        before += m_pageCounts[size_t(p - 1)];
    for (const Match &m : matchesOnPage(match.page)) {
        ++before;
        if (m == match)
            return before;
    }
    // Zero when the match is not among the page's current matches.
    return 0;
}

} // namespace hof
