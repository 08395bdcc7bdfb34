// kalawa-setup: prepares a database and a workstation for Kalawa.
//
//   kalawa-setup [--host H] [--port P] [--user U] [--database D] install [--demo]
//   kalawa-setup [...] admin USERID        (the new password is read from standard input)
//   kalawa-setup [...] kiosk USERID        (a self-service terminal account; password likewise)
//   kalawa-setup [...] write-ini FILE      (init.ini for the program beside it)
//   kalawa-setup [...] demo-order          (a demo sales order of today, approved on this workstation)
//   kalawa-setup [--port P] [--user U] [--database D] server
//                                          (as root on the database machine: database, user,
//                                           tables, administrator, /etc/kalawa/init.ini)
//   kalawa-setup [...] secure [--ini FILE]  (staff accounts of their own, the gateway's account)
//   kalawa-setup [...] retire-shared USER@HOST
//   kalawa-setup workstation --server HOST [--port P] [--user U] [--database D] [--ini FILE]
//                                          (this workstation's connection file)
//
// The database password comes from KALAWA_DB_PASSWORD, never from the command
// line; passwords typed on a terminal are not echoed.

#include "accounts/security.h"
#include "accounts/staff.h"
#include "base/connectionfile.h"
#include "base/helpers.h"
#include "base/session.h"
#include "base/workstation.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "orders/sales.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace kalawa;

namespace {

const char kCommands[] = "Commands:\n"
                         "  install [--demo]     the tables (and the demo data)\n"
                         "  admin USERID         an administrator; the password on standard input\n"
                         "  kiosk USERID         a self-service terminal account; likewise\n"
                         "  write-ini FILE       a connection file for the options given\n"
                         "  demo-order           a demo sales order, approved on this workstation\n"
                         "  server               as root on the database machine: database, user, tables,\n"
                         "                       administrator and /etc/kalawa/init.ini\n"
                         "  workstation          this workstation's connection file (--server HOST)\n"
                         "  secure [--ini FILE]  an office shared through one account: staff accounts of their\n"
                         "                       own, rights checked by the server, audit trail, the gateway's\n"
                         "                       account (its connection file: FILE, /etc/kalawa/gateway.ini)\n"
                         "  retire-shared USER@HOST  the end of secure: the shared account loses its rights\n"
                         "The database password is taken from KALAWA_DB_PASSWORD where a command needs it.";

int usage(const QCommandLineParser &parser)
{
    std::fputs(qPrintable(parser.helpText()), stderr);
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "kalawa-setup: %s\n", qPrintable(text));
    return 1;
}

// The administrator gets every right but cselfcus, which turns an account
// into a self-service terminal; a kiosk gets that one alone. False when the
// user id is taken.
bool createAccount(Connection &connection, const QString &userId, const QString &password, bool kiosk)
{
    const int selfService = int(rightKeys().indexOf(QStringLiteral("cselfcus")));
    StaffAccount account{userId, password, QList<bool>(rightKeys().size(), !kiosk)};
    account.rights[selfService] = kiosk;
    return saveStaff(connection, account, StaffMode::Add) != StaffSave::Duplicate;
}

// A line typed on the terminal without echo, or read from standard input
// when that is not a terminal. Empty at the end of the input.
QString readSecret(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(qPrintable(prompt), stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

const QString kNoPassword = QStringLiteral("no password given (or the two typed differ)");

// A new password, asked twice on a terminal.
QString readNewPassword(const QString &what)
{
    const QString password = readSecret(QStringLiteral("New password for %1: ").arg(what));
    if (isatty(STDIN_FILENO) && readSecret(QStringLiteral("Again: ")) != password)
        return QString();
    return password;
}

// /etc/kalawa and its init.ini as the gateway service needs them: root's,
// readable by the group kalawa, closed to everyone else.
bool openToServiceGroup(const QString &fileName)
{
    const group *kalawa = getgrnam("kalawa");
    if (!kalawa)
        return false;
    const QByteArray file = QFile::encodeName(fileName);
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    return chown(folder.constData(), 0, kalawa->gr_gid) == 0 && chmod(folder.constData(), 0750) == 0
        && chown(file.constData(), 0, kalawa->gr_gid) == 0 && chmod(file.constData(), 0640) == 0;
}

// Writes the connection file; the system's one goes to the service's group.
int writeIni(const QString &fileName, const ConnectionSettings &settings)
{
    QString error;
    if (!writeConnectionFile(fileName, settings, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, error));
    if (fileName == systemConnectionFile() && !openToServiceGroup(fileName))
        std::fprintf(stderr, "kalawa-setup: %s is readable by root only (no group kalawa: is the package installed?)\n",
            qPrintable(fileName));
    std::printf("Connection file written: %s\n", qPrintable(fileName));
    return 0;
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return plain.match(name).hasMatch();
}

// The gateway's own connection file: its account and password, readable by
// its owner alone; the system's file belongs to the service user kalawa.
int writeGatewayIni(const QString &fileName, const ConnectionSettings &settings)
{
    QString error;
    if (!writeConnectionFile(fileName, settings, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, error));
    const QByteArray file = QFile::encodeName(fileName);
    // The installed gateway runs as the user kalawa; a file of one's own (the demo's) stays one's own.
    if (geteuid() == 0 && fileName == gatewayConnectionFile(systemConnectionFile())) {
        const passwd *service = getpwnam("kalawa");
        if (!service || chown(file.constData(), service->pw_uid, service->pw_gid) != 0)
            std::fprintf(stderr, "kalawa-setup: %s stays root's (no user kalawa: is the package installed?)\n",
                file.constData());
    }
    chmod(file.constData(), 0600);
    std::printf("Gateway connection file written: %s\n", qPrintable(fileName));
    return 0;
}

// Turns the database of the connection into one where every staff member logs
// in with an account of their own, and writes the gateway's file with a fresh
// password for its account.
int secure(Connection &admin, ConnectionSettings settings, const QString &gatewayIni)
{
    upgradeAtLogin(admin, classifyStoredReplies);
    for (const PendingConversion &pending : pendingConversions(admin)) {
        std::printf("Converting table %s (%lld rows)...\n", qPrintable(pending.table), pending.rows);
        const TableConversion done = convertTable(admin, pending.table);
        if (!done.notice.isEmpty())
            std::printf("%s\n", qPrintable(done.notice));
    }
    settings.user = gatewayAccountName(settings.database);
    settings.password = randomPassword();
    secureDatabase(admin, settings.password);
    std::printf("Database %s: staff accounts, rights checks, audit trail and the gateway account %s are in place.\n",
        qPrintable(settings.database), qPrintable(settings.user));
    return writeGatewayIni(gatewayIni, settings);
}

const QString kTlsFolder = QStringLiteral("/etc/mysql/kalawa-tls");
const QString kServerTlsConfig = QStringLiteral("/etc/mysql/mariadb.conf.d/90-kalawa-tls.cnf");
const QString kAuthorityCopy = QStringLiteral("/etc/kalawa/ca.pem");

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done
        = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Its progress says nothing to the user; only a failure's text does.
    if (!done)
        std::fprintf(stderr, "kalawa-setup: %s failed:\n%s\n", qPrintable(program), process.readAll().constData());
    return done;
}

bool chownTo(const QString &fileName, const char *user, mode_t mode)
{
    const passwd *owner = getpwnam(user);
    const QByteArray file = QFile::encodeName(fileName);
    return owner && chown(file.constData(), owner->pw_uid, owner->pw_gid) == 0 && chmod(file.constData(), mode) == 0;
}

// A private certificate authority of the office and the server's certificate
// signed by it (made once), MariaDB set to speak TLS with them, and the
// authority's certificate where this machine's programs and the workstations
// take it from. Returns the authority's path, empty when something failed.
QString setUpServerTls()
{
    QDir().mkpath(kTlsFolder);
    chmod(QFile::encodeName(kTlsFolder).constData(), 0755);
    const QString authority = kTlsFolder + QStringLiteral("/ca.pem");
    const QString host = QSysInfo::machineHostName();
    if (!QFileInfo::exists(authority)) {
        const QString key = kTlsFolder + QStringLiteral("/ca.key");
        const QString request = kTlsFolder + QStringLiteral("/server.csr");
        const QString extensions = kTlsFolder + QStringLiteral("/server.ext");
        writeTextFile(extensions, "subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:" + host + "\n");
        if (!run("openssl",
                {"req", "-x509", "-newkey", "rsa:3072", "-nodes", "-keyout", key, "-out", authority, "-days", "3650",
                    "-subj", "/CN=Kalawa CA " + host})
            || !run("openssl",
                {"req", "-newkey", "rsa:3072", "-nodes", "-keyout", kTlsFolder + "/server.key", "-out", request,
                    "-subj", "/CN=" + host})
            || !run("openssl",
                {"x509", "-req", "-in", request, "-CA", authority, "-CAkey", key, "-CAcreateserial", "-out",
                    kTlsFolder + "/server.pem", "-days", "3650", "-extfile", extensions})) {
            QFile::remove(authority);
            return QString();
        }
        chmod(QFile::encodeName(key).constData(), 0600);
        chownTo(kTlsFolder + "/server.key", "mysql", 0600);
    }
    writeTextFile(kServerTlsConfig,
        "# Written by kalawa-setup server: MariaDB speaks TLS with the office's own certificates.\n"
        "[mariadbd]\nssl_ca="
            + authority + "\nssl_cert=" + kTlsFolder + "/server.pem\nssl_key=" + kTlsFolder + "/server.key\n");
    QFile::remove(kAuthorityCopy);
    if (!QFile::copy(authority, kAuthorityCopy))
        return QString();
    chmod(QFile::encodeName(kAuthorityCopy).constData(), 0644);
    return kAuthorityCopy;
}

// On the database machine, as root: the database, its tables, the rights
// checks, the gateway's account, the first administrator, the connection
// files (/etc/kalawa/init.ini without a password, /etc/kalawa/gateway.ini),
// and what the workstations need.
int setUpServer(ConnectionSettings settings)
{
    if (geteuid() != 0)
        return fail(QStringLiteral("run it as root on the database server: sudo kalawa-setup server"));
    if (!isPlainName(settings.database))
        return fail(QStringLiteral("the database name takes letters, digits and _ only"));
    // The system's MariaDB lets root in through its socket, without a password.
    Connection root(QStringLiteral("setup-root"));
    root.setSettings({QStringLiteral("localhost"), settings.port, QStringLiteral("root"),
        qEnvironmentVariable("KALAWA_DB_PASSWORD"), QString()});
    if (!root.open())
        return fail(QStringLiteral("cannot reach MariaDB as root on this machine: ") + root.lastError());
    root.exec("CREATE DATABASE IF NOT EXISTS `" + settings.database + "` CHARACTER SET utf8mb4");
    root.exec("USE `" + settings.database + "`");
    if (!root.probe(QStringLiteral("SELECT 1 FROM setting LIMIT 1")))
        installSchema(root, false);
    settings.host = QStringLiteral("127.0.0.1");
    settings.tlsAuthority = setUpServerTls();
    if (settings.tlsAuthority.isEmpty())
        return fail(QStringLiteral("could not make the server's TLS certificates"));
    // MariaDB reads its certificates when it starts.
    const bool restarted = QFileInfo::exists(QStringLiteral("/run/systemd/system"))
        ? run(QStringLiteral("systemctl"), {QStringLiteral("restart"), QStringLiteral("mariadb")})
        : QFileInfo::exists(QStringLiteral("/etc/init.d/mariadb"))
            && run(QStringLiteral("/etc/init.d/mariadb"), {QStringLiteral("restart")});
    if (restarted) {
        root.close();
        if (!root.open())
            return fail(QStringLiteral("MariaDB did not come back after its restart: ") + root.lastError());
        root.exec("USE `" + settings.database + "`");
    } else {
        std::printf("Restart MariaDB for TLS (systemctl restart mariadb), then run kalawa-setup server again.\n");
    }
    if (const int status = secure(root, settings, gatewayConnectionFile(systemConnectionFile())))
        return status;
    if (root.select(QStringLiteral("SELECT userid FROM useram WHERE userid=\"admin\"")).isEmpty()) {
        const QString password = readNewPassword(QStringLiteral("the administrator admin"));
        if (password.isEmpty())
            return fail(kNoPassword);
        createAccount(root, QStringLiteral("admin"), password, false);
        std::puts("Administrator account admin created.");
    } else {
        std::puts("The administrator account admin exists; kept as it is.");
    }
    settings.user.clear();
    settings.password.clear();
    if (const int status = writeIni(systemConnectionFile(), settings))
        return status;

    std::printf("\nOn each workstation, once the package is installed, copy %s there and run as root:\n"
                "  kalawa-setup workstation --server %s --port %s --ca ca.pem\n"
                "Each member of staff logs in with their own name and password; \"Manajemen Staff\" adds them.\n"
                "MariaDB listens on 127.0.0.1 alone by default: for the workstations to reach it, set\n"
                "bind-address in /etc/mysql/mariadb.conf.d/50-server.cnf and restart it.\n"
                "The SMS gateway on this machine: systemctl enable --now kalawa-gateway\n",
        qPrintable(kAuthorityCopy), qPrintable(QSysInfo::machineHostName()), qPrintable(settings.port));
    return 0;
}

// A workstation's connection file (server, port, database; no password): root
// writes the system's file, a user the file the program reads.
int setUpWorkstation(ConnectionSettings settings, const QString &iniOption)
{
    if (settings.host.isEmpty())
        return fail(QStringLiteral("workstation needs --server HOST"));
    // The office's authority, kept where every user of this machine reads it.
    if (!settings.tlsAuthority.isEmpty() && geteuid() == 0
        && QFileInfo(settings.tlsAuthority).absoluteFilePath() != kAuthorityCopy) {
        QDir().mkpath(QFileInfo(kAuthorityCopy).absolutePath());
        QFile::remove(kAuthorityCopy);
        if (!QFile::copy(settings.tlsAuthority, kAuthorityCopy))
            return fail(QStringLiteral("cannot copy %1 to %2").arg(settings.tlsAuthority, kAuthorityCopy));
        chmod(QFile::encodeName(kAuthorityCopy).constData(), 0644);
        settings.tlsAuthority = kAuthorityCopy;
    } else if (!settings.tlsAuthority.isEmpty()) {
        settings.tlsAuthority = QFileInfo(settings.tlsAuthority).absoluteFilePath();
    }
    // Nobody is logged in yet: a server that answers refuses the empty name.
    Connection connection(QStringLiteral("setup"));
    connection.setSettings(
        {settings.host, settings.port, QString(), QString(), settings.database, settings.tlsAuthority});
    if (!connection.open() && !connection.credentialsRefused())
        return fail(QStringLiteral("no database server on %1:%2: %3")
                        .arg(settings.host, settings.port, connection.lastError()));
    connection.close();
    settings.user.clear();
    settings.password.clear();
    QString fileName = iniOption;
    if (fileName.isEmpty())
        fileName
            = geteuid() == 0 ? systemConnectionFile() : connectionFileLocation(QCoreApplication::applicationDirPath());
    return writeIni(fileName, settings);
}

// Ten S5 and five S10 for the first demo outlet, paid cash, saved and approved
// here as the order window and the "Penjualan" tab do it, and so queued for
// the modem: a first look shows a command going out. A database without
// products gets the demo data first.
int addDemoOrder(Connection &connection)
{
    if (connection.select(QStringLiteral("SELECT kodeproduk FROM produk LIMIT 1")).isEmpty()) {
        installDemoData(connection);
        std::puts("Demo data loaded");
    }
    const QDateTime now = QDateTime::currentDateTime();
    const SalesOrder order{now.date(), now.time().toString(QStringLiteral("hh:mm:ss")), kAutoNota,
        QStringLiteral("081234500001"), QStringLiteral("CV01"), QStringLiteral("TUNAI"), QStringLiteral("demo"),
        {{QStringLiteral("S5"), {}, QStringLiteral("10"), QStringLiteral("5500"), {}},
            {QStringLiteral("S10"), {}, QStringLiteral("5"), QStringLiteral("10500"), {}}}};
    const SalesSave saved = saveSalesOrder(connection, order, SalesMode::New, QStringLiteral("admin"));
    if (saved.result != SalesSave::Saved)
        return fail(saved.message);
    if (const QString refusal = approveSalesOrder(connection, saved.nota, {QStringLiteral("admin"), workstationId()});
        !refusal.isEmpty())
        return fail(refusal);
    std::printf("Demo order %s queued for the modem\n", qPrintable(saved.nota));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KALAWA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepares a database and a workstation for Kalawa.\n") + QLatin1String(kCommands));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption hostOption(
        {QStringLiteral("host"), QStringLiteral("server")}, QStringLiteral("Database server."), QStringLiteral("host"));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Its port (3306)."), QStringLiteral("port"), QStringLiteral("3306"));
    const QCommandLineOption userOption(QStringLiteral("user"),
        QStringLiteral("Database user (root; kalawa for server and workstation)."), QStringLiteral("user"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("Database name (kalawa)."),
        QStringLiteral("name"), QStringLiteral("kalawa"));
    const QCommandLineOption iniOption(
        QStringLiteral("ini"), QStringLiteral("workstation: the connection file to write."), QStringLiteral("file"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("install: with the demo data."));
    const QCommandLineOption caOption(QStringLiteral("ca"),
        QStringLiteral("The certificate of the office's authority: connections use TLS and verify the server."),
        QStringLiteral("file"));
    parser.addOptions({hostOption, portOption, userOption, databaseOption, iniOption, demoOption, caOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."));
    parser.process(app);

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(parser);
    const QString command = args.takeFirst();
    const bool forKalawa = command == QLatin1String("server") || command == QLatin1String("workstation");
    ConnectionSettings settings{parser.isSet(hostOption) ? parser.value(hostOption) : QStringLiteral("127.0.0.1"),
        parser.value(portOption),
        parser.isSet(userOption) ? parser.value(userOption) : QString::fromLatin1(forKalawa ? "kalawa" : "root"),
        qEnvironmentVariable("KALAWA_DB_PASSWORD"), parser.value(databaseOption), parser.value(caOption)};

    try {
        if (command == QLatin1String("server") && args.isEmpty())
            return setUpServer(settings);
        if (command == QLatin1String("workstation") && args.isEmpty())
            return setUpWorkstation({parser.value(hostOption), settings.port, settings.user, QString(),
                                        settings.database, settings.tlsAuthority},
                parser.value(iniOption));
    } catch (const DbError &error) {
        return fail(error.text());
    }

    if (command == QLatin1String("write-ini")) {
        if (args.size() != 1)
            return usage(parser);
        return writeIni(args.first(), settings);
    }

    Connection connection(QStringLiteral("setup"));
    connection.setSettings(settings);
    if (!connection.open())
        return fail(connection.lastError());
    try {
        if (command == QLatin1String("install")) {
            if (connection.probe(QStringLiteral("SELECT 1 FROM setting LIMIT 1"))) {
                std::puts("kalawa-setup: the database already has its tables; nothing to install");
                return 0;
            }
            installSchema(connection, parser.isSet(demoOption));
            return 0;
        }
        const bool kiosk = command == QLatin1String("kiosk");
        if ((command == QLatin1String("admin") || kiosk) && args.size() == 1) {
            const QString password = readNewPassword(args.first());
            if (password.isEmpty())
                return fail(kNoPassword);
            if (!createAccount(connection, args.first(), password, kiosk))
                return fail(QStringLiteral("user %1 already exists").arg(args.first()));
            return 0;
        }
        if (command == QLatin1String("secure") && args.isEmpty()) {
            const QString gatewayIni
                = parser.isSet(iniOption) ? parser.value(iniOption) : gatewayConnectionFile(systemConnectionFile());
            return secure(connection, settings, gatewayIni);
        }
        if (command == QLatin1String("retire-shared") && args.size() == 1) {
            retireSharedAccount(connection, args.first());
            std::printf("%s may no longer use %s; old password hashes removed.\n", qPrintable(args.first()),
                qPrintable(settings.database));
            return 0;
        }
        if (command == QLatin1String("demo-order"))
            return addDemoOrder(connection);
    } catch (const DbError &error) {
        return fail(error.text());
    }
    return usage(parser);
}
