// kalawa-setup: prepares a database and a workstation for Kalawa.
//
//   kalawa-setup [--host H] [--port P] [--user U] [--database D] install [--demo]
//   kalawa-setup [...] admin USERID        (the new password is read from standard input)
//   kalawa-setup [...] kiosk USERID        (a self-service terminal account; password likewise)
//   kalawa-setup [...] write-ini FILE      (init.ini for the program beside it)
//   kalawa-setup [...] demo-order          (a demo sales order of today, approved on this workstation)
//
// The database password comes from KALAWA_DB_PASSWORD, never from the command line.

#include "accounts/staff.h"
#include "base/connectionfile.h"
#include "base/workstation.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/sql.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

using namespace kalawa;

namespace {

int usage()
{
    std::fputs(
        "usage: kalawa-setup [--host H] [--port P] [--user U] [--database D] install [--demo] | admin USERID | "
        "kiosk USERID | write-ini FILE | demo-order\n(database password in KALAWA_DB_PASSWORD; the new account's "
        "password on standard input)\n",
        stderr);
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "kalawa-setup: %s\n", qPrintable(text));
    return 1;
}

// Ten S5 and five S10 for the first demo outlet, paid, approved here and queued
// for the modem, so that a first look shows a command going out.
void addDemoOrder(Connection &connection)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString nota = QStringLiteral("DEMO") + now.toString(QStringLiteral("yyMMddhhmmss"));
    const QString outlet = QStringLiteral("081234500001");
    const struct
    {
        const char *product;
        int quantity;
        double price;
    } lines[] = {{"S5", 10, 5500}, {"S10", 5, 10500}};
    const double total = 10 * 5500 + 5 * 10500;
    QList<OrderLine> orderLines;
    for (const auto &line : lines)
        orderLines.append({QString::number(line.quantity), QLatin1String(line.product)});
    const ShopSettings shop = loadShopSettings(connection);
    const QString command = salesOrderCommand(shop.formatorder, outlet, orderLines, shop.pin);
    for (const auto &line : lines) {
        connection.exec(
            "INSERT INTO penjualan (tanggal, waktu, nota, msisdnrs, kodeproduk, qty, harga, totalharga, grandtotal, "
            "userid, catatan, flag, carabayar, statusbayar, approval, formatsms) VALUES ("
            + sql::date(now.date()) + ',' + sql::time(now.time()) + ',' + sql::text(nota) + ',' + sql::text(outlet)
            + ',' + sql::text(QLatin1String(line.product)) + ',' + sql::integer(line.quantity) + ','
            + sql::number(line.price) + ',' + sql::number(line.quantity * line.price) + ',' + sql::number(total)
            + ",\"admin\",\"demo\",0,\"TUNAI\",\"LUNAS|admin\"," + sql::text("admin|" + workstationId()) + ','
            + sql::text(command) + ')');
    }
    std::printf("Demo order %s queued for the modem\n", qPrintable(nota));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    ConnectionSettings settings{QStringLiteral("127.0.0.1"), QStringLiteral("3306"), QStringLiteral("root"),
        qEnvironmentVariable("KALAWA_DB_PASSWORD"), QStringLiteral("kalawa")};
    while (args.size() >= 2 && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--host"))
            settings.host = value;
        else if (option == QLatin1String("--port"))
            settings.port = value;
        else if (option == QLatin1String("--user"))
            settings.user = value;
        else if (option == QLatin1String("--database"))
            settings.database = value;
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    if (command == QLatin1String("write-ini")) {
        if (args.size() != 1)
            return usage();
        return writeConnectionFile(args.first(), settings) ? 0 : fail(QStringLiteral("cannot write ") + args.first());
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
            installSchema(connection, args.contains(QStringLiteral("--demo")));
            return 0;
        }
        const bool kiosk = command == QLatin1String("kiosk");
        if ((command == QLatin1String("admin") || kiosk) && args.size() == 1) {
            const QString password = QTextStream(stdin).readLine();
            if (password.isEmpty())
                return fail(QStringLiteral("no password on standard input"));
            // The administrator gets every right but cselfcus, which turns an
            // account into a self-service terminal; a kiosk gets that one alone.
            const int selfService = int(rightKeys().indexOf(QStringLiteral("cselfcus")));
            StaffAccount account{args.first(), password, QList<bool>(rightKeys().size(), !kiosk)};
            account.rights[selfService] = kiosk;
            if (saveStaff(connection, account, StaffMode::Add) == StaffSave::Duplicate)
                return fail(QStringLiteral("user %1 already exists").arg(args.first()));
            return 0;
        }
        if (command == QLatin1String("demo-order")) {
            addDemoOrder(connection);
            return 0;
        }
    } catch (const DbError &error) {
        return fail(error.text());
    }
    return usage();
}
