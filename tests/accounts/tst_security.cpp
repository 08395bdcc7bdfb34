/*
 * Runs each kind of staff account, and the gateway account, against a prepared database to show
 * that the database server itself enforces who may do what. Office builds the fixture: it secures
 * the database, adds five staff accounts that each hold their own rights, two orders and one SMS
 * log row, then opens and caches one connection per account on demand. The refusal test runs each
 * harmful statement under its account and compares table checksums before and after. The other
 * tests walk through the allowed work, account changes, conversion of an office that shared one
 * account, and the TLS requirement.
 */
#include "accounts/access.h"
#include "accounts/security.h"
#include "accounts/staff.h"
#include "base/session.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "modem/dispatchstore.h"
#include "orders/sales.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"
#include "support/privateserver.h"
#include "support/testdatabase.h"

#include <QtTest>

#include <map>
#include <memory>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// The password secureDatabase is given for the gateway account; as() uses it whenever it opens
// "gateway" without another password.
const QString kGatewayPassword = QStringLiteral("gerbang-rahasia-1");
// Workstation value passed to approval and to the dispatch store; the approval column ends up as
// the approver's name, a bar, then this value.
const QString kWorkstation = QStringLiteral("0A1B2C3D");

// A converted office with one account of each kind, and two orders: 0001
// unpaid (KREDIT) and unapproved, 0002 approved and sent.
struct Office
{
    // Its connection() is the administrator connection that Office uses to prepare the data and to
    // read results back.
    TestDatabase db{true, true};
    // Open connections by account name, so each account connects once per Office; erasing an entry
    // makes the next as() open a new connection.
    std::map<QString, std::unique_ptr<Connection>> open;

    Office()
    {
        Connection &admin = db.connection();
        secureDatabase(admin, kGatewayPassword);
        // Each account gets only the rights listed with it, and its password is "sandi-" followed
        // by the id, the same rule as() uses when no password is given.
        const std::map<QString, QStringList> staff{{"kasir", {"penjualan"}}, {"penyetuju", {"capprov", "slunastopup"}},
            {"setelan", {"setting"}}, {"manajer", {"operator"}}, {"kios", {"cselfcus"}}};
        for (const auto &[id, rights] : staff)
            saveStaff(admin, {id, "sandi-" + id, rightsWith(rights)}, StaffMode::Add);
        // Order 0001 is entered with carabayar KREDIT and without statusbayar or approval, the
        // state that the refusal rows for settling and approving aim at.
        admin.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,"
                   "grandtotal,userid,carabayar) VALUES (CURDATE(),'08:00:00','0001','081234500001','S5',1,5500,5500,"
                   "'CV01',5500,'kasir','KREDIT')");
        // Order 0002 carries a settlement, an approval, a command text, flag 1 and a reply, so it
        // stands for an order already sent.
        admin.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,"
                   "grandtotal,userid,carabayar,statusbayar,approval,formatsms,flag,respond) VALUES (CURDATE(),"
                   "'08:05:00','0002','081234500002','S10',1,10500,10500,'CV01',10500,'kasir','TUNAI','LUNAS|kasir',"
                   "'penyetuju|0A1B2C3D','ORDER.081234500002.1.S10.****',1,'berhasil')");
        // One SMS log row, so that erasing or reading logtrxsms has something to touch.
        admin.exec("INSERT INTO logtrxsms VALUES ('',CURDATE(),'08:06:00','1','MKIOS','berhasil',1)");
    }

    Connection &as(const QString &who, const QString &password = {})
    {
        auto &slot = open[who];
        if (!slot) {
            ConnectionSettings settings = db.settings();
            // The server account name is derived from the database name, by gatewayAccountName for
            // the gateway and by staffAccountName with the id for staff.
            settings.user = who == "gateway" ? gatewayAccountName(db.name()) : staffAccountName(db.name(), who);
            // An empty password argument means the default: kGatewayPassword for the gateway, or
            // "sandi-" plus the id for staff.
            settings.password = !password.isEmpty() ? password : who == "gateway" ? kGatewayPassword : "sandi-" + who;
            // The connection name joins the database and the account, so each cached connection
            // has a name of its own.
            slot = std::make_unique<Connection>(db.name() + "-" + who);
            slot->setSettings(settings);
            // A refused login becomes a DbError, so tests can expect the throw from as() itself.
            if (!slot->open())
                throw DbError(slot->lastError());
            // Only staff connections run activateStaffRole; the gateway connection skips this
            // step.
            if (who != "gateway")
                activateStaffRole(*slot);
        }
        return *slot;
    }

    // What the harmful statements aim at, to show that nothing of it changed.
    QString state()
    {
        QString all;
        // CHECKSUM TABLE returns one row per table with its name and checksum. EXTENDED reads
        // every row, so any changed value changes that table's checksum.
        const ResultSet sums = db.connection().select(
            "CHECKSUM TABLE useram, hakuser, setting, penjualan, logtrxsms, produk, rs, riwayat EXTENDED");
        for (const QVariantList &row : sums.rows())
            all += row.value(1).toString() + ";";
        // Adding the count of server accounts catches a statement that creates or drops an
        // account, which no table checksum would show.
        return all + db.connection().select("SELECT COUNT(*) FROM mysql.user").firstText();
    }
};

SalesOrder orderOf(const QString &nota, const QString &method)
{
    // One line item: product S5, quantity 2 at price 5500. The approval check below expects this
    // quantity and the outlet 081234500003 to appear in the command text.
    return {QDate::currentDate(), "09:00:00", nota, "081234500003", "CV02", method, "catatan",
        {{"S5", "Simpati 5.000", "2", "5500", {}}}};
}

} // namespace

class TestSecurity : public QObject
{
    Q_OBJECT
private slots:
    void harmfulStatementsAreRefused_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("statement");
        // Each row is named "account: description", and the account name picks the connection
        // through Office::as.
        const auto row = [](const char *account, const char *name, const char *statement) {
            QTest::addRow("%s: %s", account, name) << QString(account) << QString(statement);
        };
        // The kasir rows cover password hashes, rights, orders in each state, replies, the
        // settings and PINs, the audit trail, schema changes, other accounts and another database.
        row("kasir", "read the password hashes", "SELECT pass FROM useram");
        row("kasir", "grant oneself approval", "INSERT INTO hakuser VALUES ('kasir','capprov',1)");
        row("kasir", "raise a right", "UPDATE hakuser SET stat=1 WHERE userid='kasir'");
        row("kasir", "approve without the right",
            "UPDATE penjualan SET approval='kasir|X',formatsms='ORDER.1',flag=0 WHERE nota='0001'");
        row("kasir", "settle without the right", "UPDATE penjualan SET statusbayar='LUNAS|kasir' WHERE nota='0001'");
        row("kasir", "move a sent order", "UPDATE penjualan SET msisdnrs='081234500003' WHERE nota='0002'");
        row("kasir", "delete a sent order", "DELETE FROM penjualan WHERE nota='0002'");
        row("kasir", "delete without the right", "DELETE FROM penjualan WHERE nota='0001'");
        row("kasir", "enter an approved order",
            "INSERT INTO penjualan (nota,approval,formatsms,flag) VALUES ('9999','kasir|X','ORDER.9',0)");
        row("kasir", "store a reply", "UPDATE penjualan SET respond='berhasil' WHERE nota='0001'");
        row("kasir", "erase the SMS log", "DELETE FROM logtrxsms");
        row("kasir", "read the PIN", "SELECT pin FROM setting");
        row("kasir", "read the agent PIN", "SELECT pinagen FROM setting");
        row("kasir", "read the whole setting", "SELECT * FROM setting");
        row("kasir", "redirect the commands", "UPDATE setting SET smscenter='0899999'");
        row("kasir", "reset the administrator's password",
            "CALL kalawa_simpan_staf('manajer','*0000000000000000000000000000000000000000','operator',0)");
        row("kasir", "change another's password", "SET PASSWORD FOR 'x'@'%' = PASSWORD('x')");
        row("kasir", "create a table", "CREATE TABLE curang (a int primary key)");
        row("kasir", "drop a table", "DROP TABLE produk");
        row("kasir", "create an account", "CREATE USER 'curang'@'%'");
        row("kasir", "change a price", "UPDATE produk SET harga=1");
        row("kasir", "read the audit trail", "SELECT * FROM riwayat");
        row("kasir", "mark a command answered", "UPDATE kiriman SET terjawab=1");
        row("kasir", "read what the gateways sent", "SELECT * FROM kiriman");
        row("kasir", "erase the audit trail", "DELETE FROM riwayat");
        row("kasir", "another database", "SELECT * FROM mysql.global_priv");
        // The approver may settle and approve, but may not enter orders, approve the unsettled
        // 0001 or move an order's outlet.
        row("penyetuju", "enter an order", "INSERT INTO penjualan (nota) VALUES ('7777')");
        row("penyetuju", "approve before settlement",
            "UPDATE penjualan SET approval='penyetuju|X',formatsms='ORDER.1',flag=0 WHERE nota='0001'");
        row("penyetuju", "change an order's outlet", "UPDATE penjualan SET msisdnrs='081234500003' WHERE nota='0001'");
        // The setting holder may save the shop settings in the next test, yet may neither read the
        // PIN nor touch rights.
        row("setelan", "grant a right", "UPDATE hakuser SET stat=1");
        row("setelan", "read the PIN", "SELECT pin FROM setting");
        // manajer saves staff through saveStaff in the staff test, yet here may neither write
        // hakuser directly nor read the hashes.
        row("manajer", "write rights directly", "INSERT INTO hakuser VALUES ('manajer','capprov',1)");
        row("manajer", "read the password hashes", "SELECT pass FROM useram");
        // The kios account enters its own orders in the next test, but may not read logs or
        // transfers, nor change or delete an order.
        row("kios", "read the SMS log", "SELECT * FROM logtrxsms");
        row("kios", "read the transfers", "SELECT * FROM transferdeposit");
        row("kios", "change an order", "UPDATE penjualan SET qty=9 WHERE nota='0001'");
        row("kios", "delete an order", "DELETE FROM penjualan WHERE nota='0001'");
        // The gateway claims and completes a command in the next test, but may not requeue 0002,
        // claim the unapproved 0001, move an order, or touch the log, the settings, the hashes or
        // the rights.
        row("gateway", "queue a sent order again", "UPDATE penjualan SET flag=0 WHERE nota='0002'");
        row("gateway", "claim an unapproved order", "UPDATE penjualan SET flag=2 WHERE nota='0001'");
        row("gateway", "move an order", "UPDATE penjualan SET msisdnrs='081234500003' WHERE nota='0002'");
        row("gateway", "erase the SMS log", "DELETE FROM logtrxsms");
        row("gateway", "redirect the commands", "UPDATE setting SET smscenter='0899999'");
        row("gateway", "read the password hashes", "SELECT pass FROM useram");
        row("gateway", "grant a right", "INSERT INTO hakuser VALUES ('kasir','capprov',1)");
    }

    void harmfulStatementsAreRefused()
    {
        QFETCH(QString, account);
        QFETCH(QString, statement);
        // Refused statements change nothing: one office serves every row.
        if (!m_office)
            m_office = std::make_unique<Office>();
        // The Office is built when the first row runs, and the connections it caches are reused by
        // later rows for the same account.
        Connection &connection = m_office->as(account);
        // The checksums are taken right before each statement, so a statement that did slip
        // through fails only its own row.
        const QString before = m_office->state();
        // A statement that runs without error fails the row, even if it changes nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, connection.exec(statement));
        QCOMPARE(m_office->state(), before);
    }

    // Each account's own work goes through, with the server stamping who did it.
    void eachAccountDoesItsWork()
    {
        Office office;
        Connection &admin = office.db.connection();

        // The cashier saves; the stored line names the cashier whatever the program wrote.
        const SalesSave saved = saveSalesOrder(office.as("kasir"), orderOf("AUTO", "KREDIT"), SalesMode::New, "admin");
        QCOMPARE(saved.result, SalesSave::Saved);
        // sql::text gives the saved nota as an SQL text literal for the checks made through the
        // administrator connection.
        const QString nota = sql::text(saved.nota);
        QCOMPARE(admin.select("SELECT userid FROM penjualan WHERE nota=" + nota).firstText(), QString("kasir"));
        // The cashier reads the shop settings with kPinPlaceholder in place of the PIN.
        QCOMPARE(loadShopSettings(office.as("kasir")).pin, kPinPlaceholder);

        // The approver settles and approves; the command carries no PIN.
        Connection &approver = office.as("penyetuju");
        settleSalesOrder(approver, saved.nota, "admin");
        // An empty string from approveSalesOrder is the success the check expects. The program
        // passes "admin" as the user, yet the row below stores penyetuju.
        QCOMPARE(approveSalesOrder(approver, saved.nota, {"admin", kWorkstation}), QString());
        const ResultSet approved
            = admin.select("SELECT statusbayar,approval,formatsms FROM penjualan WHERE nota=" + nota);
        QCOMPARE(approved.value(0, 0).toString(), QString("LUNAS|penyetuju"));
        QCOMPARE(approved.value(0, 1).toString(), "penyetuju|" + kWorkstation);
        // With orderOf's outlet and quantity, the command reads ORDER.081234500003.2.S5. followed
        // by the placeholder, not the PIN.
        QCOMPARE(approved.value(0, 2).toString(), "ORDER.081234500003.2.S5." + kPinPlaceholder);

        // The gateway claims it, sends it with the PIN and stores the result.
        Connection &gateway = office.as("gateway");
        DispatchStore store(gateway, kWorkstation);
        const QList<QueuedCommand> queued = store.pendingCommands(CommandQueue::Sales, QDate::currentDate());
        // Exactly one command waits for the gateway, and the next check shows that it is the order
        // just approved.
        QCOMPARE(queued.size(), 1);
        // withPin puts the PIN that the gateway loads in place of the placeholder; unlike the
        // cashier, the gateway reads the stored PIN.
        QCOMPARE(
            withPin(queued.first().command, loadShopSettings(gateway).pin), QString("ORDER.081234500003.2.S5.1234"));
        const std::optional<CommandFacts> facts
            = store.claim(CommandQueue::Sales, queued.first(), QDate::currentDate());
        // An empty optional would mean that the claim did not go through.
        QVERIFY(facts);
        // No reply in its wait; the late one comes to its order.
        const ModemName modem{kWorkstation, "/dev/ttyUSB0"};
        store.storeResult(CommandQueue::Sales, saved.nota, QDate::currentDate(), true, "",
            SentRecord{modem, QDateTime::currentDateTime(), *facts});
        const QList<SentCommand> sent = store.sentCommands(modem, QDateTime::currentDateTime());
        QCOMPARE(sent.size(), 1);
        store.storeLateReply(modem, sent.first(), "berhasil");
        store.logMessage("1", "MKIOS", "berhasil", QDateTime::currentDateTime());
        // CONCAT joins flag, respond and hasil: 1, berhasil and SUKSES give the single expected
        // string.
        QCOMPARE(admin.select("SELECT CONCAT(flag,respond,hasil) FROM penjualan WHERE nota=" + nota).firstText(),
            QString("1berhasilSUKSES"));

        // The setting user changes the shop without knowing the PIN, which stays.
        Connection &setting = office.as("setelan");
        ShopSettings shop = loadShopSettings(setting);
        shop.smscenter = "0811000999";
        saveShopSettings(setting, shop);
        // The settings as loaded by setelan are saved back whole, yet only smscenter changes while
        // the stored pin and pinagen keep their values.
        QCOMPARE(admin.select("SELECT CONCAT(smscenter,'/',pin,'/',pinagen) FROM setting").firstText(),
            QString("0811000999/1234/5678"));

        // The self-service terminal enters its own order.
        QCOMPARE(saveSalesOrder(office.as("kios"), orderOf("AUTO", "TUNAI"), SalesMode::New, "kios").result,
            SalesSave::Saved);

        // Every change is on record with the real user; holders of "Manajemen Staff" read it, others not.
        QVERIFY(admin
                    .select("SELECT idx FROM riwayat WHERE tabel='penjualan' AND aksi='TAMBAH' AND pengguna LIKE "
                        + sql::text(staffAccountName(office.db.name(), "kasir") + "@%"))
                    .rowCount()
            > 0);
        // The manager reads rows of riwayat_staf, while the cashier gets an empty result rather
        // than an error.
        QVERIFY(office.as("manajer").select("SELECT * FROM riwayat_staf").rowCount() > 0);
        QCOMPARE(office.as("kasir").select("SELECT * FROM riwayat_staf").rowCount(), 0);
        // No audit row for the setting table holds the PIN text in its new value.
        QCOMPARE(admin.select("SELECT COUNT(*) FROM riwayat WHERE tabel='setting' AND baru LIKE '%1234%'").firstText(),
            QString("0"));
    }

    // Staff come and go through the staff window's save, and the server follows hakuser as it is now.
    void staffManagerKeepsAccounts()
    {
        Office office;
        Connection &manager = office.as("manajer");
        QCOMPARE(
            saveStaff(manager, {"Baru", "sandi-baru", rightsWith({"penjualan"})}, StaffMode::Add), StaffSave::Saved);
        // The two ids differ only in case and the save reports Duplicate, so ids compare without
        // regard to case.
        QCOMPARE(saveStaff(manager, {"baru", "lain", rightsWith({})}, StaffMode::Add), StaffSave::Duplicate);

        Connection &added = office.as("baru");
        const std::optional<LoginResult> login = logInOwnAccount(added, "baru");
        QVERIFY(login);
        // The login answers with the id as first saved, Baru, though the connection was opened
        // under baru.
        QCOMPARE(login->userId, QString("Baru"));
        QCOMPARE(login->rights, QSet<QString>{"penjualan"});
        QCOMPARE(saveSalesOrder(added, orderOf("AUTO", "TUNAI"), SalesMode::New, "Baru").result, SalesSave::Saved);

        // A right taken away in hakuser, by whatever means, holds from the next statement.
        office.db.connection().exec("UPDATE hakuser SET stat=0 WHERE userid='baru' AND hak='penjualan'");
        // The right was removed through the administrator connection using the lower-case id, and
        // it still holds for the account saved as Baru, so the save now throws.
        QVERIFY_THROWS_EXCEPTION(DbError, saveSalesOrder(added, orderOf("AUTO", "TUNAI"), SalesMode::New, "Baru"));

        // One's own password changes; the old one no longer opens.
        changeOwnPassword(added, "sandi-kedua");
        // Dropping the cached connection makes as() open a new one; given no password, it tries
        // the old sandi-baru, which must throw.
        office.open.erase("baru");
        QVERIFY_THROWS_EXCEPTION(DbError, office.as("baru"));
        office.as("baru", "sandi-kedua");

        deleteStaff(manager, "baru");
        office.open.erase("baru");
        // After the deletion the account no longer opens, even with its last password.
        QVERIFY_THROWS_EXCEPTION(DbError, office.as("baru", "sandi-kedua"));
        // A staff account without the right may not add one.
        QVERIFY_THROWS_EXCEPTION(
            DbError, saveStaff(office.as("kasir"), {"kedua", "x", rightsWith({"operator"})}, StaffMode::Add));
    }

    // An office that shared one account: converted, each member gets an account at their next login.
    void sharedOfficeIsConverted()
    {
        TestDatabase db(true, true);
        Connection &admin = db.connection();
        const QString shared = db.name() + "_bersama";
        // An account with ALL privileges on this database stands for the one the office shared.
        admin.exec("CREATE USER " + sql::text(shared) + "@'%' IDENTIFIED BY 'bersama'");
        admin.exec("GRANT ALL ON `" + db.name() + "`.* TO " + sql::text(shared) + "@'%'");
        saveStaff(admin, {"lama", "sandi-lama", rightsWith({"penjualan"})}, StaffMode::Add);
        // An order whose command text already holds a PIN, so the conversion's effect on stored
        // commands can be seen.
        admin.exec("INSERT INTO penjualan (nota,approval,formatsms,flag,respond) VALUES "
                   "('0005','admin|X','ORDER.081234500001.1.S5.1234',1,'ok')");

        secureDatabase(admin, kGatewayPassword);
        secureDatabase(admin, kGatewayPassword); // after an upgrade it runs again over what is in place
        // After the two runs of secureDatabase, the stored command carries kPinPlaceholder in
        // place of the PIN it held.
        QCOMPARE(admin.select("SELECT formatsms FROM penjualan WHERE nota='0005'").firstText(),
            "ORDER.081234500001.1.S5." + kPinPlaceholder);

        ConnectionSettings settings = db.settings();
        settings.user = shared;
        settings.password = "bersama";
        Connection sharedConnection(db.name() + "-bersama");
        sharedConnection.setSettings(settings);
        QVERIFY(sharedConnection.open());
        // The member logs in with their id and password through the shared account, and their own
        // account must open right after.
        QVERIFY(logIn(sharedConnection, "lama", "sandi-lama"));

        settings.user = staffAccountName(db.name(), "lama");
        settings.password = "sandi-lama";
        Connection own(db.name() + "-lama");
        own.setSettings(settings);
        // QVERIFY2 shows the connection's error text if the member's own account does not open.
        QVERIFY2(own.open(), qPrintable(own.lastError()));
        QVERIFY(logInOwnAccount(own, "lama"));

        // retireSharedAccount takes the account as name@host, with % as the host.
        retireSharedAccount(admin, shared + "@%");
        settings.user = shared;
        settings.password = "bersama";
        Connection retired(db.name() + "-pensiun");
        retired.setSettings(settings);
        QVERIFY(!retired.open());
        // After the conversion, no useram row keeps a non-empty pass.
        QCOMPARE(admin.select("SELECT COUNT(*) FROM useram WHERE pass<>''").firstText(), QString("0"));
    }

    // A server that speaks TLS: Kalawa's accounts must use it, and the
    // program verifies the server against the office's authority.
    void tlsIsRequiredAndVerified()
    {
        QTemporaryDir dir;
        // All generated files go into a temporary directory that is deleted together with dir when
        // the test ends.
        const auto path = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
        QFile extensions(path("server.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\n");
        extensions.close();
        const auto openssl = [](const QStringList &arguments) {
            QProcess process;
            process.start("openssl", arguments);
            // A run that does not finish within 60 seconds, or that exits with a non-zero code,
            // counts as failure.
            return process.waitForFinished(60000) && process.exitCode() == 0;
        };
        // Two separate self-signed authorities: ca signs the server, while other signs nothing and
        // serves as the wrong authority.
        for (const char *authority : {"ca", "other"}) {
            QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path(authority) + ".key",
                "-out", path(authority) + ".pem", "-days", "30", "-subj", QString("/CN=") + authority}));
        }
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", path("server.key"), "-out",
            path("server.csr"), "-subj", "/CN=server"}));
        // The server's request is signed by ca, and the extension file adds the address to the
        // certificate.
        QVERIFY(openssl({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-CAcreateserial", "-out", path("server.pem"), "-days", "30", "-extfile", path("server.ext")}));
        PrivateServer server(
            {"--ssl-ca=" + path("ca.pem"), "--ssl-cert=" + path("server.pem"), "--ssl-key=" + path("server.key")});
        Connection admin("tls-admin");
        QVERIFY(server.open(admin));
        secureDatabase(admin, kGatewayPassword);
        saveStaff(admin, {"kasir", "sandi-kasir", rightsWith({"penjualan"})}, StaffMode::Add);

        ConnectionSettings settings = server.settings();
        settings.user = staffAccountName("kalawa", "kasir");
        settings.password = "sandi-kasir";
        const auto opens = [&](const QString &authority) {
            // opens() changes the captured settings by reference, so each call leaves its
            // authority in settings for the next one.
            settings.tlsAuthority = authority;
            Connection connection("tls-" + authority);
            connection.setSettings(settings);
            const bool opened = connection.open();
            // Ssl_cipher is empty on an unencrypted session, so a non-empty cipher shows TLS in
            // use; a failed open also gives an empty string.
            return opened ? connection.select("SHOW SESSION STATUS LIKE 'Ssl_cipher'").value(0, 1).toString()
                          : QString();
        };
        QVERIFY(!opens(path("ca.pem")).isEmpty());
        QCOMPARE(opens(path("other.pem")), QString()); // a server the office's authority did not sign
        QCOMPARE(opens(QString()), QString()); // in clear: the account requires TLS
        // The gateway account is held to the same rule: refused in clear, accepted with the right
        // authority.
        settings.user = gatewayAccountName("kalawa");
        settings.password = kGatewayPassword;
        QCOMPARE(opens(QString()), QString());
        QVERIFY(!opens(path("ca.pem")).isEmpty());

        // A server in clear is refused by a workstation that expects TLS.
        ConnectionSettings plain = serverSettings();
        plain.tlsAuthority = path("ca.pem");
        Connection clear("tls-clear");
        clear.setSettings(plain);
        QVERIFY(!clear.open());
        // The refusal must carry the words tidak terenkripsi, and QVERIFY2 prints the full error
        // text if it does not.
        QVERIFY2(clear.lastError().contains("tidak terenkripsi"), qPrintable(clear.lastError()));
    }

private:
    // Created by the first row of harmfulStatementsAreRefused and kept for the lifetime of the
    // test object, so later rows reuse it.
    std::unique_ptr<Office> m_office;
};

// Generates a main built on QCoreApplication, since none of these tests opens a window.
QTEST_GUILESS_MAIN(TestSecurity)
#include "tst_security.moc"
