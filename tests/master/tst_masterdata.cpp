/*
 * Tests the master-data functions that save, find, search, requeue and delete outlets, canvasers
 * and agents, and the check that refuses values holding a command separator. Each test opens its
 * own TestDatabase and calls the functions with fixed timestamps so that the stored date and time
 * are known. It then reads the rows back with plain SELECTs. A save returns a MasterSave whose
 * status is Saved, Duplicate, MissingId, MissingName or NotFound, while a forbidden character or
 * an over-long value throws InputError; the tests check that neither a refused status nor an
 * exception writes a row. Each data-driven slot takes its rows from the _data function of the same
 * name.
 */
#include "db/dberror.h"
#include "db/sql.h"
#include "master/commandtext.h"
#include "master/filterlists.h"
#include "master/outlets.h"
#include "master/partners.h"
#include "master/products.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Fixed creation and edit times; an edit made at kNoon must leave the kMorning stamp in place.
const QDateTime kMorning(QDate(2026, 12, 1), QTime(8, 30, 0));
const QDateTime kNoon(QDate(2026, 12, 1), QTime(12, 0, 0));

// Builds a ListQuery from the search key, the limit as text and a date range, in that field order;
// the limit defaults to "500".
ListQuery day(const QString &key, const QDate &from, const QDate &to, const QString &limit = "500")
{
    return {key, limit, from, to};
}

// Reads the fields that show a save's effects on one outlet; value(0) gives an empty list when no
// row matches, so a missing outlet compares unequal rather than indexing out of range.
QVariantList outletRow(Connection &c, const QString &msisdn)
{
    return c.select("SELECT flag,respond,tanggal,waktu,op,alamat,namasd FROM rs WHERE msisdn=" + sql::text(msisdn))
        .rows()
        .value(0);
}

} // namespace

// Lets PartnerKind be a QTest data column in partners_data.
Q_DECLARE_METATYPE(kalawa::PartnerKind)

class TestMasterData : public QObject
{
    Q_OBJECT
private slots:
    // Follows one outlet through add, reply, edit, requeue and delete, then checks each refusal.
    void outletLifeCycle()
    {
        TestDatabase db;
        Connection &c = db.connection();

        // Added: queued for its create command, stamped, address trimmed.
        OutletInput outlet{"0812001", "Cell Jaya", "SD KALAWA", "", "  Jl. Braga 5\n\n", " Sumur ", "Bandung", ""};
        // The insert stores flag 0, an empty reply, the kMorning date and time and the user;
        // saveOutlet also trims the caller's address in place, dropping the blanks and trailing
        // newlines.
        QCOMPARE(saveOutlet(c, outlet, false, "kasir1", kMorning).status, MasterSave::Saved);
        QCOMPARE(outlet.address, QString("Jl. Braga 5"));
        QCOMPARE(outletRow(c, "0812001"),
            (QVariantList{0, "", QDate(2026, 12, 1), "08:30:00", "kasir1", "Jl. Braga 5", "SD KALAWA"}));

        // A reply arrives; then an edit queues the address only and keeps date, time and reply.
        c.exec("UPDATE rs SET flag=1,respond=\"OK\" WHERE msisdn=\"0812001\"");
        outlet.regency = "Kota Bandung";
        // The edit sets flag to -1 and the user to kasir2, and keeps the kMorning stamp and the
        // "OK" reply.
        QCOMPARE(saveOutlet(c, outlet, true, "kasir2", kNoon).status, MasterSave::Saved);
        QCOMPARE(outletRow(c, "0812001"),
            (QVariantList{-1, "OK", QDate(2026, 12, 1), "08:30:00", "kasir2", "Jl. Braga 5", "SD KALAWA"}));
        QCOMPARE(findOutlet(c, "0812001")->regency, QString("Kota Bandung"));
        // The same values again still count as saved; an MSISDN not stored is NotFound.
        QCOMPARE(saveOutlet(c, outlet, true, "kasir2", kNoon).status, MasterSave::Saved);
        // A copy with an MSISDN that is not stored: the edit finds no row, returns NotFound and
        // creates none.
        OutletInput missing = outlet;
        missing.msisdn = "081299933333";
        QCOMPARE(saveOutlet(c, missing, true, "kasir2", kNoon).status, MasterSave::NotFound);
        QVERIFY(!findOutlet(c, "081299933333"));

        // "Ulang SMS Buat RS" queues the create command again.
        requeueOutlet(c, "0812001");
        // Requeueing sets flag back to 0.
        QCOMPARE(outletRow(c, "0812001").value(0), QVariant(0));

        // Refusals write nothing: duplicate with the stored name, missing MSISDN or SD name.
        OutletInput again{"0812001", "Lain", "SD", "", "", "", "", ""};
        // Duplicate reports the name already stored, not the one passed.
        const MasterSave duplicate = saveOutlet(c, again, false, "kasir1", kNoon);
        QCOMPARE(duplicate.status, MasterSave::Duplicate);
        QCOMPARE(duplicate.storedName, QString("Cell Jaya"));
        OutletInput noId{"", "X", "SD", "", "", "", "", ""};
        QCOMPARE(saveOutlet(c, noId, false, "kasir1", kNoon).status, MasterSave::MissingId);
        OutletInput noSd{"0812002", "X", "", "", "", "", "", ""};
        QCOMPARE(saveOutlet(c, noSd, false, "kasir1", kNoon).status, MasterSave::MissingName);
        // The outlet's own name may be empty.
        OutletInput noName{"0812003", "", "SD", "", "", "", "", ""};
        QCOMPARE(saveOutlet(c, noName, false, "kasir1", kNoon).status, MasterSave::Saved);
        // Two rows: the first outlet and 0812003; the three refusals wrote nothing.
        QCOMPARE(c.select("SELECT COUNT(*) FROM rs").firstText(), QString("2"));

        // Quotes and backslashes are stored as typed.
        OutletInput quoted{"0812004", "Toko \"Maju\" \\ Jaya", "SD", "", "", "", "", ""};
        QCOMPARE(saveOutlet(c, quoted, false, "kasir1", kNoon).status, MasterSave::Saved);
        QCOMPARE(findOutlet(c, "0812004")->name, QString("Toko \"Maju\" \\ Jaya"));

        deleteOutlet(c, "0812004");
        QVERIFY(!findOutlet(c, "0812004"));
    }

    // Four outlets around d: 0811 on the day before, 0812 and 0813 on d at 09:00 and 11:00, and
    // 0814 on the day after.
    void outletSearch()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QDate d(2026, 12, 1);
        c.exec("INSERT INTO rs (msisdn,namars,namasd,alamat,respond,tanggal,waktu) VALUES "
               "(\"0811\",\"Satu\",\"SD\",\"\",\"\",\"2026-11-30\",\"10:00:00\"),"
               "(\"0812\",\"Dua\",\"SD\",\"\",\"SALDO CUKUP\",\"2026-12-01\",\"09:00:00\"),"
               "(\"0813\",\"Tiga\",\"SD\",\"\",\"\",\"2026-12-01\",\"11:00:00\"),"
               "(\"0814\",\"Empat\",\"SD\",\"\",\"\",\"2026-12-02\",\"08:00:00\")");
        // Collects the first column of each result row, the MSISDN, in result order.
        const auto msisdns = [&](const ListQuery &q) {
            QStringList found;
            const ResultSet rows = searchOutlets(c, q);
            for (const QVariantList &row : rows.rows())
                found << row.at(0).toString();
            return found;
        };
        // Only the dates' outlets, newest first, at most the limit.
        QCOMPARE(msisdns(day("", d, d)), (QStringList{"0813", "0812"}));
        // The range covers all four outlets; the limit "3" keeps the newest three and drops 0811.
        QCOMPARE(msisdns(day("", d.addDays(-1), d.addDays(1), "3")), (QStringList{"0814", "0813", "0812"}));
        // The reply text is searched too; an inverted range finds nothing.
        QCOMPARE(msisdns(day("cukup", d.addDays(-9), d.addDays(9))), QStringList{"0812"});
        // A range that runs from the later date to the earlier one returns no rows and raises no
        // error.
        QCOMPARE(msisdns(day("", d.addDays(1), d)), QStringList());
    }

    // The order window's outlet box offers matches; its last-digits field takes the first that ends so.
    void outletNumbersMatchWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("endingWith");
        QStringList first50;
        for (int i = 0; i < 50; ++i)
            first50 << QString("08123%1").arg(i, 3, 10, QChar('0'));
        // Sixty numbers start with 08123, but only the first 50 are offered.
        QTest::newRow("a start, at most 50") << "08123" << first50 << "";
        QTest::newRow("a longer start") << "0812305"
                                        << QStringList{"08123050", "08123051", "08123052", "08123053", "08123054",
                                               "08123055", "08123056", "08123057", "08123058", "08123059"}
                                        << "";
        QTest::newRow("last digits") << "059" << QStringList{"08123059"} << "08123059";
        // 5000 starts with 5 and comes first; 08123005 to 08123055, 62%5 and 6255 end with 5 and
        // follow.
        QTest::newRow("starts first, then ends") << "5"
                                                 << QStringList{"5000", "08123005", "08123015", "08123025", "08123035",
                                                        "08123045", "08123055", "62%5", "6255"}
                                                 << "62%5";
        // 0899X17 is not offered, so _ does not match an arbitrary character.
        QTest::newRow("_ ends literally") << "_17" << QStringList{"0899_17"} << "0899_17";
        QTest::newRow("_ starts literally") << "0899_" << QStringList{"0899_17"} << "";
        QTest::newRow("% literally") << "2%5" << QStringList{"62%5"} << "62%5";
        // % is taken literally, and no number starts or ends with it.
        QTest::newRow("a lone %") << "%" << QStringList() << "";
    }
    void outletNumbersMatchWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QFETCH(QString, endingWith);
        TestDatabase db;
        Connection &c = db.connection();
        QStringList values;
        for (int i = 0; i < 60; ++i)
            values << QString("(\"08123%1\",\"\")").arg(i, 3, 10, QChar('0'));
        for (const char *msisdn : {"0899_17", "0899X17", "62%5", "6255", "5000"})
            values << "(" + sql::text(msisdn) + ",\"\")";
        // All 65 outlets go in through one INSERT, each with an empty address.
        c.exec("INSERT INTO rs (msisdn,alamat) VALUES " + values.join(","));
        QCOMPARE(matchingOutletNumbers(c, typed), offered);
        const std::optional<OutletInput> ending = findOutletEndingWith(c, typed);
        QCOMPARE(ending ? ending->msisdn : QString(), endingWith);
        // Empty typed text offers nothing, even with 65 outlets stored.
        QCOMPARE(matchingOutletNumbers(c, ""), QStringList());
    }

    // Runs the same checks for both partner kinds, each against its own table.
    void partners_data()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("canvaser") << PartnerKind::Canvaser << "canvaser";
        QTest::newRow("agent") << PartnerKind::Agent << "agenpulsa";
    }

    void partners()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QString, table);
        TestDatabase db;
        Connection &c = db.connection();

        // Id, name and phone are stored trimmed, the id in upper case; the row is stamped.
        PartnerInput p{"  cv01 ", " Asep ", " 0812 "};
        // Saving trims all three fields and upper-cases the id in the caller's PartnerInput.
        QCOMPARE(savePartner(c, kind, p, false, "kasir1", kMorning).status, MasterSave::Saved);
        QCOMPARE(p.id, QString("CV01"));
        // SELECT * yields date, time, id, name, phone and user in that order, for both tables.
        QCOMPARE(c.select("SELECT * FROM " + table).rows(),
            (QList<QVariantList>{{QDate(2026, 12, 1), "08:30:00", "CV01", "Asep", "0812", "kasir1"}}));
        QCOMPARE(partnerName(c, kind, "CV01"), QString("Asep"));
        // An unknown id gives an empty name, not an error.
        QCOMPARE(partnerName(c, kind, "CV99"), QString());

        // The duplicate check uses the trimmed id; missing id or name is refused.
        PartnerInput twice{"CV01 ", "Budi", ""};
        // "CV01 " trims to CV01, so it collides with the stored row.
        const MasterSave duplicate = savePartner(c, kind, twice, false, "kasir1", kNoon);
        QCOMPARE(duplicate.status, MasterSave::Duplicate);
        QCOMPARE(duplicate.storedName, QString("Asep"));
        PartnerInput noId{"  ", "Budi", ""};
        QCOMPARE(savePartner(c, kind, noId, false, "kasir1", kNoon).status, MasterSave::MissingId);
        PartnerInput noName{"CV02", "  ", ""};
        QCOMPARE(savePartner(c, kind, noName, false, "kasir1", kNoon).status, MasterSave::MissingName);
        // A name longer than its column is refused, naming the field, and nothing is cut.
        PartnerInput tooLong{"CV02", QString(41, 'x'), ""};
        // A 41-character name throws InputError instead of returning a status, and CV02 is not
        // stored.
        QVERIFY_THROWS_EXCEPTION(InputError, savePartner(c, kind, tooLong, false, "kasir1", kNoon));
        QVERIFY(!findPartner(c, kind, "CV02"));

        // An edit changes name, phone and user, not the creation stamp.
        PartnerInput edited{"CV01", "Asep S", "0813"};
        // The edit at kNoon keeps the kMorning date and time.
        QCOMPARE(savePartner(c, kind, edited, true, "kasir2", kNoon).status, MasterSave::Saved);
        QCOMPARE(c.select("SELECT * FROM " + table).rows(),
            (QList<QVariantList>{{QDate(2026, 12, 1), "08:30:00", "CV01", "Asep S", "0813", "kasir2"}}));
        // Saving identical values again still returns Saved.
        QCOMPARE(savePartner(c, kind, edited, true, "kasir2", kNoon).status, MasterSave::Saved);
        PartnerInput missing{"CV09", "Asep S", "0813"};
        QCOMPARE(savePartner(c, kind, missing, true, "kasir2", kNoon).status, MasterSave::NotFound);
        // Still one row: neither the refusals nor the NotFound edit inserted anything.
        QCOMPARE(c.select("SELECT COUNT(*) FROM " + table).firstText(), QString("1"));

        // Search by name, id or phone within the dates.
        const QDate d(2026, 12, 1);
        // Phone 0813 matches after the edit, and "asep" matches "Asep S" regardless of case.
        QCOMPARE(searchPartners(c, kind, day("0813", d, d)).rowCount(), 1);
        QCOMPARE(searchPartners(c, kind, day("asep", d, d)).rowCount(), 1);
        QCOMPARE(searchPartners(c, kind, day("", d.addDays(1), d.addDays(1))).rowCount(), 0);

        // Delete leaves the transfers that name the id.
        const QString transfers = kind == PartnerKind::Canvaser ? "transferdeposit" : "depositagen";
        const QString idColumn = kind == PartnerKind::Canvaser ? "idcanvaser" : "idagen";
        c.exec("INSERT INTO " + transfers + " (nota," + idColumn + ") VALUES (\"0001\",\"CV01\")");
        deletePartner(c, kind, "CV01");
        QVERIFY(!findPartner(c, kind, "CV01"));
        // The transfer row survives the delete, so deletePartner removes only the partner row.
        QCOMPARE(c.select("SELECT COUNT(*) FROM " + transfers).firstText(), QString("1"));
    }

    // "." and blanks separate a command's fields: a value holding one would
    // shift every field after it.
    void commandValues_data()
    {
        // Each row gives a CommandValue kind as an int, a value and the expected fault, which is
        // empty when the value is accepted and otherwise starts with the field name passed, here
        // "F".
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fault");
        const int digits = int(CommandValue::Msisdn);
        // Id accepts letters and digits only; a point, blank, comma, dash or accented letter is
        // refused.
        const int word = int(CommandValue::Id);
        QTest::newRow("msisdn") << digits << "081234500001"
                                << "";
        QTest::newRow("msisdn with letters") << digits << "08abc12"
                                             << "F hanya boleh angka: \"08abc12\"";
        QTest::newRow("msisdn with +") << digits << "+6281"
                                       << "F hanya boleh angka: \"+6281\"";
        QTest::newRow("msisdn with blank") << digits << "0812 1"
                                           << "F hanya boleh angka: \"0812 1\"";
        // Arabic-Indic digits are refused, so only ASCII 0 to 9 count as digits.
        QTest::newRow("msisdn with other digits") << digits << "\u0660\u0661"
                                                  << "F hanya boleh angka: \"\u0660\u0661\"";
        QTest::newRow("id") << word << "CV01aZ9"
                            << "";
        QTest::newRow("id with point") << word << "S.5"
                                       << "F hanya boleh huruf dan angka: \"S.5\"";
        QTest::newRow("id with blank") << word << "CV 1"
                                       << "F hanya boleh huruf dan angka: \"CV 1\"";
        QTest::newRow("id with comma") << word << "S5,1"
                                       << "F hanya boleh huruf dan angka: \"S5,1\"";
        QTest::newRow("id with dash") << word << "AG-3"
                                      << "F hanya boleh huruf dan angka: \"AG-3\"";
        QTest::newRow("id with accent") << word << "CVÉ"
                                        << "F hanya boleh huruf dan angka: \"CVÉ\"";
        // Phone accepts digits with one optional leading + and also an empty number; a + anywhere
        // else, a second + or a + on its own is refused.
        const int phone = int(CommandValue::Phone);
        for (const char *number : {"081298700003", "+6281298700003", ""})
            QTest::addRow("phone %s", number) << phone << number << "";
        for (const char *number : {"08129abc", "0813-ABC-xyz", "0812 345", "62+812", "+", "++62"}) {
            QTest::addRow("phone %s", number)
                << phone << number << QString("F hanya boleh angka, boleh diawali +: \"%1\"").arg(number);
        }
    }

    void commandValues()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, fault);
        // The int column is cast back to CommandValue.
        QCOMPARE(commandValueFault(CommandValue(kind), value, "F"), fault);
    }

    // Every entry save refuses such a value, naming the field, and writes nothing.
    void savesRefuseCommandSeparators()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // Runs a save and returns its InputError message, or an empty string when nothing is
        // thrown.
        const auto refused = [](const std::function<void()> &save) {
            try {
                save();
            } catch (const InputError &e) {
                return e.message();
            }
            return QString();
        };
        // The field name in a message depends on the entity: "MSISDN RS" for outlets, "IDCanvaser"
        // for canvasers, "ID" for agents, "Kode Produk" for products.
        OutletInput outlet{"08abc12", "Toko Uji", "SD KALAWA", "", "", "", "", ""};
        QCOMPARE(refused([&] { saveOutlet(c, outlet, false, "kasir1", kNoon); }),
            QString("MSISDN RS hanya boleh angka: \"08abc12\""));
        PartnerInput canvaser{"CV 1", "Asep", ""};
        QCOMPARE(refused([&] { savePartner(c, PartnerKind::Canvaser, canvaser, false, "kasir1", kNoon); }),
            QString("IDCanvaser hanya boleh huruf dan angka: \"CV 1\""));
        PartnerInput agent{"AG.1", "Budi", ""};
        QCOMPARE(refused([&] { savePartner(c, PartnerKind::Agent, agent, false, "kasir1", kNoon); }),
            QString("ID hanya boleh huruf dan angka: \"AG.1\""));
        // Every phone number: digits and an optional leading +.
        PartnerInput lettersInPhone{"CV1", "Asep", "08129abc"};
        QCOMPARE(refused([&] { savePartner(c, PartnerKind::Canvaser, lettersInPhone, false, "kasir1", kNoon); }),
            QString("Nomor HP hanya boleh angka, boleh diawali +: \"08129abc\""));
        PartnerInput dashedPhone{"AG1", "Budi", "0813-ABC-xyz"};
        // The check also runs on edits, not only on new rows.
        QCOMPARE(refused([&] { savePartner(c, PartnerKind::Agent, dashedPhone, true, "kasir1", kNoon); }),
            QString("Nomor HP hanya boleh angka, boleh diawali +: \"0813-ABC-xyz\""));
        OutletInput outletPhone{"0812", "Toko Uji", "SD KALAWA", "", "", "", "", "022 abc"};
        QCOMPARE(refused([&] { saveOutlet(c, outletPhone, false, "kasir1", kNoon); }),
            QString("No Telp Lain hanya boleh angka, boleh diawali +: \"022 abc\""));
        QCOMPARE(refused([&] {
            saveProduct(c, {"S.5", "Simpati", "SIMPATI", "5500", "1"}, false);
        }),
            QString("Kode Produk hanya boleh huruf dan angka: \"S.5\""));
        // Sums the rows of all four tables to show that no refused save wrote anything.
        QCOMPARE(c.select("SELECT (SELECT COUNT(*) FROM rs)+(SELECT COUNT(*) FROM canvaser)+(SELECT COUNT(*) FROM "
                          "agenpulsa)+(SELECT COUNT(*) FROM produk)")
                     .firstText(),
            QString("0"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot, each _data function
// feeding its slot.
QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
