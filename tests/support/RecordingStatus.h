#pragma once

#include "foundation/StatusTarget.h"

#include <QList>
#include <QStringList>

namespace hof::test {

// A status bar that keeps every caption and flood value it was given.
class RecordingStatus : public StatusTarget
{
public:
    void setCaption(const QString &caption) override
    {
        m_caption = caption;
        captions.append(caption);
    }
    QString caption() const override { return m_caption; }
    void setFloodPercent(int percent) override { floods.append(percent); }

    QStringList captions;
    QList<int> floods;

private:
    QString m_caption;
};

} // namespace hof::test
