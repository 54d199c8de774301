#pragma once

#include <QString>

#include <functional>

class QSqlDatabase;

namespace hof {

// One SQLite file filled through a connection of its own, as the demo and
// test installations make their chain and menu databases.
class SqliteFile
{
public:
    // Opens (or creates) the file, runs fill on it and closes it again; the
    // connection is gone afterwards. Returns what failed (the open, or a
    // Failure fill threw), or an empty text.
    static QString fill(const QString &file, const std::function<void(QSqlDatabase &)> &fill);
};

} // namespace hof
