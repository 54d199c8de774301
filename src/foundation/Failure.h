#pragma once

#include <QString>
#include <exception>

class QSqlError;

namespace hof {

// A failure that a routine traps at its boundary and hands to a reporter
// (ReportError, LogError, ReportErrorAsk) together with its location label.
//
// Inside a routine, anything that goes wrong is thrown as a Failure (or any
// std::exception); the routine's outermost try/catch calls one reporter with
// its label and returns its default result:
//
//     bool LoadThing()
//     {
//         try {
//             ...                       // may throw Failure(53, "File not found")
//             return true;
//         } catch (...) {
//             ReportError(QStringLiteral("LoadThing"));
//             return false;
//         }
//     }
//
// The reporters read the failure being handled themselves, so they must be
// called from inside the catch block.
class Failure : public std::exception
{
public:
    Failure(int number, QString description);

    // A database failure carries the driver's native error number (a negative
    // number keeps its sign) and the driver's text.
    static Failure fromSqlError(const QSqlError &error);

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // The failure being handled, read from the current exception: a Failure
    // as it is, any other std::exception as number 5 with its text, anything
    // else as number -1. Call only inside a catch block.
    static Failure current();

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

} // namespace hof
