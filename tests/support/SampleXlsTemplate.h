#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hof::test {

// A Report.xls like the ones users keep: a cover sheet, REPORT with three
// rows in use, and a sheet after it whose position moves when REPORT grows.
struct SampleXlsTemplate
{
    // The rows REPORT starts with.
    static const QList<QStringList> &reportTop();
    // Writes it with our own writer.
    static void write(const QString &file);
};

} // namespace hof::test
