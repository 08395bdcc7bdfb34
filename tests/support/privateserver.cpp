/*
 * Runs a MariaDB server of a test's own through the shell functions in scripts/common.sh, with its
 * data in a temporary folder passed to them as D. The constructor picks a free local port, starts
 * the server, creates the database and a user with all rights, then installs the schema with demo
 * data; m_valid is true only when all of that worked.
 */
#include "privateserver.h"

#include "db/dberror.h"
#include "db/schema.h"

#include <QProcess>
#include <QTcpServer>

namespace kalawa::test {

PrivateServer::PrivateServer(QStringList serverOptions)
    : m_serverOptions(std::move(serverOptions))
{
    // Listening without a port lets the system pick a free one; the probe is closed so the server
    // can take it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    m_port = QString::number(probe.serverPort());
    probe.close();
    m_settings = {QStringLiteral("127.0.0.1"), m_port, QStringLiteral("kt"), QStringLiteral("kt-private"),
        QStringLiteral("kalawa")};
    if (!start()
        || !script(
            QStringLiteral("mariadb_root \"$D\" -e \"CREATE DATABASE kalawa; CREATE USER 'kt'@'127.0.0.1' "
                           "IDENTIFIED BY 'kt-private'; GRANT ALL ON *.* TO 'kt'@'127.0.0.1' WITH GRANT OPTION;\"")))
        return;
    Connection connection(QStringLiteral("private-server-setup"));
    connection.setSettings(m_settings);
    try {
        // The comma makes the expression true once installSchema has run; a throw leaves m_valid
        // false.
        m_valid = connection.open() && (installSchema(connection, true), true);
    } catch (const DbError &error) {
        qWarning("private server: %s", qPrintable(error.text()));
    }
}

PrivateServer::~PrivateServer()
{
    stop();
}

bool PrivateServer::open(Connection &connection) const
{
    if (!m_valid) {
        qWarning("cannot start MariaDB");
        return false;
    }
    connection.setSettings(m_settings);
    if (!connection.open()) {
        qWarning("cannot connect: %s", qPrintable(connection.lastError()));
        return false;
    }
    return true;
}

bool PrivateServer::start()
{
    QString command = QStringLiteral("start_mariadb \"$D\" ") + m_port;
    // Each option is passed as one single-quoted word.
    for (const QString &option : m_serverOptions)
        command += " '" + option + "'";
    return script(command);
}

bool PrivateServer::stop()
{
    return script(QStringLiteral("stop_mariadb \"$D\""));
}

bool PrivateServer::script(const QString &commands)
{
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("D"), m_dir.path());
    bash.setProcessEnvironment(env);
    bash.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded while standard error still reaches the test log.
    bash.setStandardOutputFile(QProcess::nullDevice());
    bash.start(QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
            QStringLiteral("source \"%1/scripts/common.sh\" && %2").arg(QStringLiteral(KALAWA_SOURCE_DIR), commands)});
    // Succeeds only on a normal exit with code 0 within 60 s.
    return bash.waitForFinished(60000) && bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0;
}

} // namespace kalawa::test
