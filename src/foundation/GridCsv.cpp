#include "foundation/GridCsv.h"

#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/OutputFile.h"

#include <QDir>
#include <QFileInfo>

namespace hof {

qsizetype GridCsv::save(const GridModel &grid, const QString &file)
{
    qsizetype replaced = 0;
    const QByteArray bytes = grid.toCsv(&replaced);
    if (!QFileInfo(file).absoluteDir().exists())
        throw Failure(76, QStringLiteral("輸出檔的資料夾不存在: ") + QDir::toNativeSeparators(file));
    QString error;
    if (!writeOutputFile(file, bytes, &error))
        throw Failure(75, error);
    return replaced;
}

} // namespace hof
