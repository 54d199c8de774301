#pragma once

#include <QString>

namespace hof {

class GridModel;

// The layouts of the main window's work grids: fg1, which the store reports
// build their rows in, and fg4, the gross-profit report's.
class WorkGrid
{
public:
    // Columns of the 21-column layout.
    enum Fg1Col {
        ItemName = 0,
        StoreId = 17,
        Key = 18,
        Price = 19,
        TypeName = 20,
        Fg1Cols = 21,
    };

    // Columns of the 18-column gross-profit layout.
    enum Fg4Col {
        Fg4TypeName = 0,
        Fg4ItemName = 1,
        Fg4StoreId = 16,
        Fg4Key = 17,
        Fg4Cols = 18,
    };

    // The header captions of fg1, joined by "|".
    static QString fg1Header();
    // Only the header row stays; the 21 captions again, the key column hidden.
    static void setUpFg1(GridModel &fg1);

    // The header captions of fg4, joined by "|".
    static QString fg4Header();
    // Only the header row stays; the 18 captions again, the key column hidden.
    static void setUpFg4(GridModel &fg4);
};

} // namespace hof
