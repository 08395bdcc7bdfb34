#pragma once

#include "db/connection.h"

#include <QTemporaryDir>

namespace kalawa::test {

// A MariaDB server of a test's own (started with scripts/common.sh, as the
// test script starts the shared one), for tests that stop and start it.
// Holds one database "kalawa" with the new-installation schema and demo data.
// serverOptions go to mariadbd as they stand (such as a larger buffer pool).
class PrivateServer
{
public:
    explicit PrivateServer(QStringList serverOptions = {});
    ~PrivateServer();

    bool isValid() const { return m_valid; }
    const ConnectionSettings &settings() const { return m_settings; }
    // Opens connection on this server; false, with the reason on standard
    // error, when the server did not start or the connection failed.
    bool open(Connection &connection) const;
    bool stop();
    bool start();

private:
    bool script(const QString &commands);

    QTemporaryDir m_dir;
    QStringList m_serverOptions;
    QString m_port;
    ConnectionSettings m_settings;
    bool m_valid = false;
};

} // namespace kalawa::test
