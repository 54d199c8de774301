#pragma once

#include "database/DbConnection.h"

namespace hof::test {

// The chain connection of a database test, under the program's connection
// name, closed when the test is done with it: opened on the test's scratch
// database as start-up opens the program's own, and handed to whatever the
// test runs.
class ChainConnection : public DbConnection
{
public:
    ChainConnection() : DbConnection(QStringLiteral("gCnn")) {}
    ChainConnection(const ChainConnection &) = delete;
    ChainConnection &operator=(const ChainConnection &) = delete;
    ~ChainConnection() { close(); }
};

} // namespace hof::test
