#pragma once

#include "foundation/GridModel.h"
#include "foundation/UiService.h"

namespace hof {

// The mouse pointer goes back to the arrow on every way out of a build.
struct ArrowOnExit
{
    ~ArrowOnExit() { ui().setBusyCursor(false); }
};

// A work grid fills without repainting and is switched back as it was, also
// when the build leaves early.
class RedrawOffFor
{
public:
    explicit RedrawOffFor(GridModel &grid) : m_grid(grid), m_was(grid.redraw()) { m_grid.setRedraw(false); }
    ~RedrawOffFor() { m_grid.setRedraw(m_was); }
    RedrawOffFor(const RedrawOffFor &) = delete;
    RedrawOffFor &operator=(const RedrawOffFor &) = delete;

private:
    GridModel &m_grid;
    bool m_was;
};

} // namespace hof
