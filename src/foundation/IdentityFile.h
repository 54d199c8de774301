#pragma once

#include <QString>

namespace hof {

// Who the user is when no menu program starts the program: the file
// $XDG_CONFIG_HOME/hof-suite/identity.ini, section [identity], keys User,
// Group, Application and MenuConnect (the menu database's connection string)
// or MenuConnectFile (a file holding it; relative to the identity file's
// folder). It names a menu connection, which may carry a password, so a file
// that anyone but its owner may read is refused. The program only reads it.
class IdentityFile
{
public:
    enum class State { Absent, Refused, Read };

    // The file of the user running the program.
    static QString path();
    // Reads the file at path() (or the one given).
    static IdentityFile load(const QString &file = QString());
    // Writes the file at path() (or the one given) with only its owner
    // allowed to read it: user, group, application and either the menu
    // connection string or, when menuConnectFile is not empty, the file
    // holding it. Returns false with the reason in *why.
    static bool write(const IdentityFile &identity, QString *why, const QString &file = QString());

    State state = State::Absent;
    QString why;         // Refused: the reason, naming the file
    QString file;        // the file read
    QString user;        // User
    QString group;       // Group
    QString application; // Application: the suite's application id
    QString menuConnect; // MenuConnect, or the line MenuConnectFile holds
    QString menuConnectFile;

    bool isRead() const { return state == State::Read; }
    // Enough to run the rights check without a hand-over.
    bool namesUser() const { return isRead() && !user.isEmpty(); }
};

} // namespace hof
