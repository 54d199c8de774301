#pragma once

#include <QString>

// Program-wide values. Start-up fills them once; every part of the program
// reads them. All are texts, as the suite's other programs keep them.
namespace hof {

// Where the program lives.
inline QString gsAppPath; // folder of the running executable
inline QString gsExeName; // executable file name without extension (program id)

// Local configuration (IDPARAM.INI, section PARAM).
inline QString gsIniFile;
inline QString gsLogFile;
inline QString gsErrFile;
inline QString gsCustName;
inline QString gsCorpName;
inline QString gsCalendar;
inline QString gsDateSep;
inline QString gsLogoFile;
inline QString gsPrintCheckLogo;
inline QString gsUserID;
inline QString gsComputerName;
inline QString gsAmtFmt;
inline QString gsCaptionFile;

// Database dialect (set once the connection is open).
inline QString gsDBType;
inline QString gsDateQuote;
inline QString gsNowFunc;
inline QString gsWildcard;
inline QString gsIdentitySQL;

// Connection set-up.
inline QString gsAPID;
inline QString gsGCNT;
inline QString gsDBPwd;

// Head-office settings.
inline QString gsYesterday;
inline QString gsYesterdayYMD;
inline QString gsStoreID;
inline QString gsInputCustCount;
inline QString gsShowTableTime;
inline QString gsSlipRemark;
inline QString gsProdAPP;
inline QString gsPrintRptSum;
inline QString gsUseNatecCard;

// Shared message text and statement text.
inline QString gsMsg;
inline QString gsSQL;

// Title of message boxes: the program id.
inline QString appTitle()
{
    return gsExeName.isEmpty() ? QStringLiteral("HOF0318") : gsExeName;
}

} // namespace hof
