// Writes (or shows) the identity file with which a user starts HOF0318
// without the suite's menu program: who the user is, the group, the suite's
// application id and the menu database. The file is private to the user.
//   hof-identity                                   shows the file, passwords masked
//   hof-identity --user ID --group ID --apid ID (--menu-connect TEXT|- | --menu-connect-file FILE)
#include "database/ConnectionString.h"
#include "foundation/IdentityFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// Printed for --help, for a missing value and for an unknown or repeated menu option.
const char *const kUsage =
    "usage: hof-identity [--user ID --group ID --apid ID\n"
    "                     (--menu-connect TEXT | --menu-connect - | --menu-connect-file FILE)]\n"
    "Without options shows $XDG_CONFIG_HOME/hof-suite/identity.ini; with them writes it,\n"
    "readable by its owner only. --menu-connect - reads the connection string from standard input.\n";

// Appends the newline and writes the local 8-bit bytes as they are, so a '%' in a path or value is
// not treated as a format.
void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int show()
{
    // Absent and Refused are reported with exit code 1; any other state is printed.
    const hof::IdentityFile identity = hof::IdentityFile::load();
    if (identity.state == hof::IdentityFile::State::Absent) {
        print(stderr, QStringLiteral("hof-identity: no identity file: ") + identity.file);
        return 1;
    }
    if (identity.state == hof::IdentityFile::State::Refused) {
        print(stderr, QStringLiteral("hof-identity: ") + identity.why);
        return 1;
    }
    print(stdout, identity.file);
    print(stdout, QStringLiteral("User=") + identity.user);
    print(stdout, QStringLiteral("Group=") + identity.group);
    print(stdout, QStringLiteral("Application=") + identity.application);
    if (!identity.menuConnectFile.isEmpty())
        print(stdout, QStringLiteral("MenuConnectFile=") + identity.menuConnectFile);
    // The connection string is masked so its password is not shown.
    print(stdout, QStringLiteral("MenuConnect=") + hof::ConnectionString::masked(identity.menuConnect));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name; with no further arguments the file is only shown.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return show();

    hof::IdentityFile identity;
    bool menuGiven = false;
    // Every option except --help takes the following argument as its value; --help is checked
    // first, so it needs none.
    for (int i = 0; i < args.size(); ++i) {
        const QString &name = args[i];
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option in last place has no value, e.g. "--user" alone.
        if (i + 1 >= args.size()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const QString value = args[++i];
        if (name == QLatin1String("--user")) {
            identity.user = value;
        } else if (name == QLatin1String("--group")) {
            identity.group = value;
        } else if (name == QLatin1String("--apid")) {
            identity.application = value;
        } else if (name == QLatin1String("--menu-connect") && !menuGiven) {
            // "-": from standard input, so that no password shows in ps.
            identity.menuConnect = value == QLatin1String("-") ? QTextStream(stdin).readLine() : value;
            // A second --menu-connect or --menu-connect-file is not matched and falls to the usage
            // error.
            menuGiven = true;
        } else if (name == QLatin1String("--menu-connect-file") && !menuGiven) {
            // Stored as an absolute path, so a relative name keeps working whatever the directory
            // the suite later starts in.
            identity.menuConnectFile = QFileInfo(value).absoluteFilePath();
            menuGiven = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Trims whitespace around a string read from standard input or typed with spaces.
    identity.menuConnect = identity.menuConnect.trimmed();
    // Either a connection string or a connection file satisfies the menu requirement.
    if (identity.user.isEmpty() || identity.group.isEmpty() || identity.application.isEmpty() ||
        (identity.menuConnect.isEmpty() && identity.menuConnectFile.isEmpty())) {
        std::fputs("hof-identity: --user, --group, --apid and a menu connection are all needed\n", stderr);
        return 2;
    }
    QString why;
    if (!hof::IdentityFile::write(identity, &why)) {
        print(stderr, QStringLiteral("hof-identity: ") + why);
        return 1;
    }
    // On success the written file's path is the only output.
    print(stdout, hof::IdentityFile::path());
    return 0;
}
