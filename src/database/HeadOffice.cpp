/*
 * Reads head-office settings from the chain database's xxPARAM table into a HeadOfficeSettings,
 * giving each one a fallback. ParamLookupSql builds the query for one name. getParamValue runs it,
 * reads the first row and reports whether a non-empty value came back. InitHOF first sets the two
 * yesterday dates, then calls getParamValue once per setting in a fixed sequence, applying a
 * fallback or uppercasing each result. A failed lookup is logged and counts as absent. Any other
 * exception is reported and leaves the remaining settings as they were.
 */
#include "database/HeadOffice.h"

#include "database/DbConnection.h"
#include "database/Dialect.h"
#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"

namespace hof {

// On PG_SQL both sides are uppercased, so "StoreID" is compared as "STOREID" against
// upper(ParamID). The other dialects compare the name exactly as given.
QString ParamLookupSql(const Dialect &dialect, const QString &name)
{
    QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM");
    if (dialect.gsDBType == QLatin1String("PG_SQL"))
        sql += QStringLiteral(" WHERE upper(ParamID) = ") + QuotStr(name.toUpper());
    else
        sql += QStringLiteral(" WHERE ParamID = ") + QuotStr(name);
    return sql;
}

bool getParamValue(const DbConnection &chain, const Dialect &dialect, const QString &name, QString &value)
{
    bool result = false;
    try {
        // Only the first row is read; any further rows with the same ParamID are ignored.
        RecordSet rs = chain.execute(ParamLookupSql(dialect, name));
        if (!rs.eof()) {
            value = rs.text(QStringLiteral("ParamValue"));
            // When the row exists but is empty, value has already been overwritten with empty
            // text. False is then returned, so the caller's fallback still applies.
            result = !value.isEmpty();
        }
        rs.close();
        return result;
    } catch (...) {
        LogError(QStringLiteral("getParamValue"));
        return false;
    }
}

void InitHOF(LocalConfig &config, const DbConnection &chain, const Dialect &dialect,
             HeadOfficeSettings &settings)
{
    try {
        // Yesterday is taken from currentDate, so both gsYesterday fields describe the same day.
        const QDate yesterday = currentDate().addDays(-1);
        // The calendar code is a date pattern, except for the ROC codes, which
        // the pattern formatter does not know ("CC/02/29"): those take the
        // display form.
        settings.gsYesterday = config.gsCalendar.startsWith(QLatin1String("CC"))
                                   ? DBDateDisp(DateStyle::of(config), yesterday)
                                   : FormatDatePattern(yesterday, config.gsCalendar);
        // The YMD form always uses the fixed YYYYMMDD pattern, whatever the configured calendar
        // is.
        settings.gsYesterdayYMD = FormatDatePattern(yesterday, QStringLiteral("YYYYMMDD"));

        // Each missing or empty parameter falls back to a fixed "N" or to a value from the local
        // configuration.
        if (!getParamValue(chain, dialect, QStringLiteral("StoreID"), settings.gsStoreID))
            settings.gsStoreID = config.gsCustName;
        if (!getParamValue(chain, dialect, QStringLiteral("InputCustCount"), settings.gsInputCustCount))
            settings.gsInputCustCount = QStringLiteral("N");
        if (!getParamValue(chain, dialect, QStringLiteral("ShowTableTime"), settings.gsShowTableTime))
            settings.gsShowTableTime = QStringLiteral("N");
        if (!getParamValue(chain, dialect, QStringLiteral("SlipRemark"), settings.gsSlipRemark))
            settings.gsSlipRemark = config.gsCorpName;
        QString logo;
        // A logo replaces the configured one only when non-empty, and is placed under
        // DataFolderPrefix.
        if (getParamValue(chain, dialect, QStringLiteral("LogoFile"), logo))
            config.gsLogoFile = DataFolderPrefix(config) + logo;
        // Flags are uppercased so that a stored "y" reads as "Y"; absent ones become "N".
        if (getParamValue(chain, dialect, QStringLiteral("ProdAPP"), settings.gsProdAPP))
            settings.gsProdAPP = settings.gsProdAPP.toUpper();
        else
            settings.gsProdAPP = QStringLiteral("N");
        if (getParamValue(chain, dialect, QStringLiteral("PrintRptSum"), settings.gsPrintRptSum))
            settings.gsPrintRptSum = settings.gsPrintRptSum.toUpper();
        else
            settings.gsPrintRptSum = QStringLiteral("N");
        if (getParamValue(chain, dialect, QStringLiteral("UseNatecCard"), settings.gsUseNatecCard))
            settings.gsUseNatecCard = settings.gsUseNatecCard.toUpper();
        else
            settings.gsUseNatecCard = QStringLiteral("N");
    } catch (...) {
        // Settings assigned before the exception keep their new values; later ones keep whatever
        // they held before.
        ReportError(QStringLiteral("InitHOF"));
    }
}

} // namespace hof
