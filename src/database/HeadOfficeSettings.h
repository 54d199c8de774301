#pragma once

#include <QString>

namespace hof {

// The head office's settings (the chain database's xxPARAM table) and the
// default business date, as InitHOF sets them; the program keeps one
// (Program::settings) and hands it to what reads it.
struct HeadOfficeSettings
{
    QString gsYesterday;    // the default business date in the calendar's form
    QString gsYesterdayYMD; // the same as YYYYMMDD
    QString gsStoreID;
    QString gsInputCustCount;
    QString gsShowTableTime;
    QString gsSlipRemark;
    QString gsProdAPP;
    QString gsPrintRptSum;
    QString gsUseNatecCard;
};

} // namespace hof
