#pragma once

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "foundation/LocalConfig.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace hof {

struct Session;

// Opens the chain connection (into chain) from the values the suite's menu
// program left in the per-user settings store, keeping the application id,
// the connection string and the database password in session, learns the
// dialect, and ends the program with the right message when no connection
// can be made; dialect receives the connection's dialect when it opens. appId
// replaces the stored "SYS"/"ID"/"APID" for this run; cmdTimeout (seconds, a
// number or a text holding one) is the statement time limit, 0 for none.
bool InitGCNT(const LocalConfig &config, Session &session, DbConnection &chain, Dialect &dialect,
              const QString &appId = QString(), const QVariant &cmdTimeout = QVariant());

// "連線失敗!" and the connection string, its password masked, in a box.
void ShowConnectFailure(const QString &cnstr);

// Opens conn with the connection string: up to four attempts with a pause of
// one second between them, a "Retry count = N" run-log line before each
// retry, and one error-log record when it gives up. conn always receives a
// fresh connection, open or not. The connection time-out is 9 seconds.
bool ConnectADO(const QString &cnstr, DbConnection &conn, int cmdTimeout = 0);

// The password scrambler: each character's code (its Big5 code outside
// ASCII) combined by exclusive-or with the code of the key character at the
// same position (the key repeats). Applying it twice with the same key gives
// the text back. An empty key leaves the text as it is.
QString Encrypt(const QString &text, const QString &key);

// True when the program runs inside its development environment: on this
// platform, when the environment variable HOF_DEVENV is 1.
bool ChkDevEnv();

// The key that unscrambles stored database passwords: PwdKey of section
// PARAM in the configuration file, or the installation default.
QString PwdKey(const LocalConfig &config);
inline constexpr const char *kDefaultPwdKey = "K9mQ2x";

// True when any network interface other than loopback is up and running
// with an address.
bool NetworkAlive();

// Tests replace the network test and shorten the pause between attempts.
void setNetworkProbeForTesting(std::function<bool()> probe); // empty: the real test
void setConnectRetryPauseForTesting(double seconds);         // negative: one second

} // namespace hof
