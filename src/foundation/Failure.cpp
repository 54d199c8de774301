#include "foundation/Failure.h"

#include <QSqlError>

namespace hof {

Failure::Failure(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

Failure Failure::fromSqlError(const QSqlError &error)
{
    bool ok = false;
    int native = error.nativeErrorCode().toInt(&ok);
    if (!ok) {
        // PostgreSQL reports five-character SQLSTATE codes ("42P01"); keep the
        // code in the text and use the generic provider number.
        native = -2147467259;
    }
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    if (!error.nativeErrorCode().isEmpty() && !ok)
        text = error.nativeErrorCode() + QStringLiteral(": ") + text;
    return Failure(native, text.trimmed());
}

Failure Failure::current()
{
    try {
        throw;
    } catch (const Failure &f) {
        return f;
    } catch (const std::exception &e) {
        return Failure(5, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Failure(-1, QStringLiteral("Unknown failure"));
    }
}

} // namespace hof
