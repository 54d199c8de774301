#include "demo/SqliteFile.h"

#include "foundation/Failure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace hof {

// Runs the caller's fill function on a SQLite file through a uniquely named temporary connection
// and reports a failure as text instead of throwing. Only Failure exceptions from fill are caught.
// The connection is closed and removed in either case, after the handle's scope has ended.
QString SqliteFile::fill(const QString &file, const std::function<void(QSqlDatabase &)> &fill)
{
    const QString name = QStringLiteral("sqlitefile-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            try {
                fill(db);
            } catch (const Failure &failure) {
                error = failure.description();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace hof
