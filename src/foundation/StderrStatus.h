#pragma once

#include "foundation/StatusTarget.h"

#include <cstdio>

namespace hof {

// The status bar of a run without windows: every caption goes to standard
// error as one line, in the locale's character set, so a batch log shows
// the progress texts. The flood has nothing to show.
class StderrStatus : public StatusTarget
{
public:
    // The stream defaults to standard error; tests pass a temporary file.
    // A status that is not shown only keeps its caption.
    explicit StderrStatus(std::FILE *stream = nullptr, bool shown = true);

    void setCaption(const QString &caption) override;
    QString caption() const override { return m_caption; }
    void setFloodPercent(int) override {}
    // Nobody sees a flash on standard error.
    bool watched() const override { return false; }
    // False when captions are only kept, not written.
    bool shown() const { return m_shown; }

private:
    std::FILE *m_stream;
    bool m_shown;
    QString m_caption;
};

} // namespace hof
