#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace hof {

class ReportDocument;

// Finds a text in a report document's own text runs, the way a reader means
// it: Latin letters in either case, Chinese as written, within one printed
// text (a table cell, a line of a paragraph). Nothing is painted and no
// index is built: the runs are read where they lie. Counting every match
// reads the whole document once per text searched and keeps one number per
// page, so that "match i of n" is a sum and going to the next match reads
// only the pages in between.
class DocumentSearch
{
public:
    struct Match
    {
        int page = 0; // from 1
        int run = 0;  // place of the text run in the page's display items
        int from = 0; // characters within the run
        int length = 0;
        bool operator==(const Match &) const = default;
    };

    explicit DocumentSearch(const ReportDocument &doc) : m_doc(doc) {}

    // A new text to find; an empty text finds nothing. Forgets the counts.
    void setText(const QString &text);
    QString text() const { return m_text; }

    // The first match after `from` (before it, going backwards), wrapping
    // round the document's end; without `from`, the first match on or after
    // page `startPage`. Empty when there is none anywhere.
    std::optional<Match> next(const std::optional<Match> &from, int startPage = 1);
    std::optional<Match> previous(const std::optional<Match> &from, int startPage = 1);

    // Every match of a page, in the order its runs were printed.
    std::vector<Match> matchesOnPage(int page) const;

    // Matches in the whole document (read once per text and document).
    int count();
    // Place of a match among all, from 1.
    int ordinal(const Match &match);

private:
    std::optional<Match> step(const std::optional<Match> &from, int startPage, bool forward);
    void countPages();
    bool stale() const;

    const ReportDocument &m_doc;
    QString m_text;
    std::vector<int> m_pageCounts; // matches per page; empty until counted
    quint64 m_generation = 0;
    int m_total = 0;
};

} // namespace hof
