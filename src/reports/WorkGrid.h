#pragma once

#include <QString>

namespace hof {

class GridModel;

// The layout of the main window's work grid fg1, which the store reports
// build their rows in.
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

    // The header captions of fg1, joined by "|".
    static QString fg1Header();
    // Only the header row stays; the 21 captions again, the key column hidden.
    static void setUpFg1(GridModel &fg1);
};

} // namespace hof
