#pragma once

#include <QString>

// Program-wide values. Start-up fills them once; every part of the program
// reads them. All are texts, as the suite's other programs keep them.
namespace hof {

// The user who runs the program: the configured default, then the one the
// rights check names.
inline QString gsUserID;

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

} // namespace hof
