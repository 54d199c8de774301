#pragma once

#include <QString>

namespace hof {

// A status bar as the shared routines see it: a caption and a flood
// percentage (0 to 100) drawn as a fill from the left. The window layer
// provides a panel; batch runs write captions to standard error.
class StatusTarget
{
public:
    virtual ~StatusTarget();

    virtual void setCaption(const QString &caption) = 0;
    virtual QString caption() const = 0;
    virtual void setFloodPercent(int percent) = 0;
    // Whether a person watches the bar. The flash of a status message is
    // held for the eye; a bar nobody watches (a batch run's) skips the pause.
    virtual bool watched() const;
};

} // namespace hof
