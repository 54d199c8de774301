#pragma once

#include "database/JetTable.h"
#include "foundation/LocalConfig.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace hof {

// The local message catalogue: user-facing texts worded per installation,
// found by message id in the table Msg (MsgID, MsgText) of the catalogue file
// in the program folder (IDMSG.MDB, or the name configured as PARAM/IDMSG).
// The file is an Access file (read through mdbtools) or an SQLite file with
// the same table (looked up with one prepared, parameterised statement).

// Opens the catalogue once for the run. A missing file is announced in an
// information box and gives false; any other failure is reported with the
// label "InitMsgDB". Every later lookup of a catalogue that is not open
// fails quietly (one error-log record each) and yields empty text. An
// Access catalogue is read apart, held to the limits given; every statement
// on an SQLite one is held to the same limits, and a Msg that overruns them
// (a view without end) is found by a first lookup while it opens.
bool InitMsgDB(const LocalConfig &config, const JetReadLimits &limits = JetReadLimits());

// The text of a message, its placeholders "%%1", "%%2", "%%3" replaced by
// the given values in that order; an omitted value ends the replacing. An id
// without a row gives the id itself; a null text gives empty text. A failing
// lookup leaves an error-log record labelled "LocalMsg" and gives empty text.
QString LocalMsg(const QString &id, const std::optional<QVariant> &v1 = std::nullopt,
                 const std::optional<QVariant> &v2 = std::nullopt,
                 const std::optional<QVariant> &v3 = std::nullopt);
// The same lookup; its error-log records are labelled "IDMSG".
QString IDMSG(const QString &id, const std::optional<QVariant> &v1 = std::nullopt,
              const std::optional<QVariant> &v2 = std::nullopt,
              const std::optional<QVariant> &v3 = std::nullopt);

// The placeholder rule on its own, for a text already looked up.
QString FillMsgPlaceholders(const QString &text, const std::optional<QVariant> &v1,
                            const std::optional<QVariant> &v2, const std::optional<QVariant> &v3);

// The catalogue path InitMsgDB uses: program folder + "/" + the configured
// name, or "IDMSG.MDB".
QString MsgDBPath(const LocalConfig &config);

// The code page of the texts of an Access 97 catalogue: PARAM/Jet3Charset of
// the configuration file, or CP950.
QByteArray MsgDBJet3Charset(const LocalConfig &config);

// Forgets the open catalogue (tests; the program keeps it for the whole run).
void CloseMsgDB();

} // namespace hof
