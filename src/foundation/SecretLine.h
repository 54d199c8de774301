#pragma once

#include <QString>
#include <optional>

namespace hof {

// A connection string kept out of the process list and out of files others
// can read: one line, from a file only its owner may read or from an
// environment variable. The line end and surrounding blanks are not part of
// it; a second line or an empty text is refused, since either means the
// wrong file was named.
class SecretLine
{
public:
    // From a file that PlainFile::readSecret accepts. On refusal returns
    // nothing and puts the reason into *why.
    static std::optional<QString> fromFile(const QString &path, QString *why);
    // From the environment variable name.
    static std::optional<QString> fromEnvironment(const QString &name, QString *why);
};

} // namespace hof
