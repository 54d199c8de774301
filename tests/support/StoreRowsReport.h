#pragma once

#include <QString>

namespace hof {
class PreparedReport;
}

namespace hof::test {

// A store-grouped report as the period builders print it, of a size the
// test chooses: categories of dishes, each dish with one row per store,
// the category printed on its first row and named as a section there.
// Store ids are "S01" up; the first dish of every category is the Latin
// "O'Neil Rice", the others Chinese names with their number.
class StoreRowsReport
{
public:
    static constexpr int kColumns = 5; // 類別, 項目名稱, 分店, 單價, 數量

    static void build(PreparedReport &report, int categories, int dishes, int stores);

    static QString category(int c);    // from 0
    static QString dish(int c, int d); // from 0
    static QString store(int s);       // from 0: "S01"
    static QString price(int c, int d);
    static QString quantity(int c, int d, int s);
};

} // namespace hof::test
