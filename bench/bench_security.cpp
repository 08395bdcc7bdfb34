// What the server's checks of every right cost, on a MariaDB server of its own:
// two databases with the same 1,000,000 order lines, one converted (staff log
// in with their own accounts, triggers check each change, riwayat records it)
// and one as an office that shares one account. Side by side: the login (the
// connection, the password check and the rights), the save of a three-line
// order with its numbering, and the settlement and approval of 100 notas.
//
// bench_security [lines]

#include "accounts/access.h"
#include "accounts/security.h"
#include "accounts/staff.h"
#include "base/session.h"
#include "benchorders.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "support/privateserver.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace kalawa;
using namespace kalawa::test;
using namespace kalawa::bench;

namespace {

constexpr int kRuns = 7;
constexpr int kApprovals = 100;

struct Office
{
    QString name;
    ConnectionSettings admin;
    bool secured = false;

    ConnectionSettings as(const QString &user, const QString &password) const
    {
        ConnectionSettings settings = admin;
        if (secured) {
            settings.user = staffAccountName(admin.database, user);
            settings.password = password;
        }
        return settings;
    }
};

// The login as the login window makes it, from a closed connection to the rights read.
double medianLogin(const Office &office)
{
    QList<double> times;
    for (int i = 0; i < kRuns; ++i) {
        Connection connection(office.name + "-login" + QString::number(i));
        connection.setSettings(office.as("kasir", "sandi-kasir"));
        QElapsedTimer timer;
        timer.start();
        if (!connection.open())
            throw DbError(connection.lastError());
        const auto login
            = office.secured ? logInOwnAccount(connection, "kasir") : logIn(connection, "kasir", "sandi-kasir");
        if (!login)
            throw DbError("no login");
        times << timer.nsecsElapsed() / 1e6;
    }
    return median(times);
}

double medianCashierSave(const Office &office)
{
    Connection connection(office.name + "-save");
    connection.setSettings(office.as("kasir", "sandi-kasir"));
    if (!connection.open())
        throw DbError(connection.lastError());
    if (office.secured)
        activateStaffRole(connection);
    return medianSave(connection, kRuns);
}

// Settles and approves kApprovals notas saved before, as the approver does from the list.
double approveAll(const Office &office)
{
    Connection cashier(office.name + "-cashier");
    cashier.setSettings(office.as("kasir", "sandi-kasir"));
    Connection approver(office.name + "-approver");
    approver.setSettings(office.as("penyetuju", "sandi-penyetuju"));
    if (!cashier.open() || !approver.open())
        throw DbError(cashier.lastError() + approver.lastError());
    if (office.secured) {
        activateStaffRole(cashier);
        activateStaffRole(approver);
    }
    QStringList notas;
    for (int i = 0; i < kApprovals; ++i)
        notas << saveSalesOrder(cashier, threeLines(), SalesMode::New, "kasir").nota;
    QElapsedTimer timer;
    timer.start();
    for (const QString &nota : notas) {
        settleSalesOrder(approver, nota, "penyetuju");
        if (!approveSalesOrder(approver, nota, {"penyetuju", "0A0B0C0D"}).isEmpty())
            throw DbError("approval refused: " + nota);
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    PrivateServer server({QStringLiteral("--innodb-buffer-pool-size=1G")});
    Connection admin(QStringLiteral("admin"));
    if (!server.open(admin))
        return 1;
    try {
        QList<Office> offices;
        for (const bool secured : {false, true}) {
            const QString name = secured ? QStringLiteral("dijaga") : QStringLiteral("bersama");
            admin.exec("CREATE DATABASE " + name);
            admin.exec("USE " + name);
            installSchema(admin, true);
            QElapsedTimer timer;
            timer.start();
            storeSalesLines(admin, lines);
            if (secured)
                secureDatabase(admin);
            for (const auto &[user, rights] :
                {std::pair<QString, QStringList>{"kasir", {"penjualan"}}, {"penyetuju", {"capprov", "slunastopup"}}})
                saveStaff(admin, {user, "sandi-" + user, rightsWith(rights)}, StaffMode::Add);
            ConnectionSettings settings = server.settings();
            settings.database = name;
            offices.append({name, settings, secured});
            std::printf("%s: %d order lines stored in %.1f s\n", qPrintable(name), lines, timer.elapsed() / 1000.0);
        }
        std::printf("\n%-44s %12s %12s\n", "median of 7 (100 approvals: total)", "shared acct", "own accounts");
        std::printf("%-44s %9.1f ms %9.1f ms\n", "login: connect, password, rights", medianLogin(offices.at(0)),
            medianLogin(offices.at(1)));
        std::printf("%-44s %9.1f ms %9.1f ms\n", "save of a three-line order", medianCashierSave(offices.at(0)),
            medianCashierSave(offices.at(1)));
        std::printf("%-44s %9.1f ms %9.1f ms\n", "settle and approve 100 notas", approveAll(offices.at(0)),
            approveAll(offices.at(1)));
    } catch (const DbError &error) {
        std::fprintf(stderr, "bench_security: %s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
