/*
 * Tests the tab-separated import of three lists (outlets, canvasers, agents). It covers
 * readImportFile decoding, the importProblem checks before loading, the sampleQuestion and
 * stopMessage texts, and runImport with the Stop, Skip and Update methods. runImport is called
 * with batch sizes, a progress callback, server errors and an older table. The helper line builds
 * a file line with distinguishable fields, and stored reads back id to name from the kind's table.
 * Each test uses its own TestDatabase, and results are checked through ImportResult and the
 * importMessage and importCounts texts.
 */
#include "db/connection.h"
#include "master/importer.h"
#include "support/testdatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

Q_DECLARE_METATYPE(kalawa::ImportKind)
Q_DECLARE_METATYPE(kalawa::ImportMethod)

namespace {

// Passed as the operator of every import; the update test checks that it lands in the op column.
const QString kUser = QStringLiteral("imp");

// A line of the kind's file: the id, the name, and the rest filled so that
// every field can be told apart ("f3", "f4", ...; the phone number "0800<n>").
QString line(ImportKind kind, const QString &id, const QString &name, const QString &phone = QString())
{
    // d.fields is the field count and d.phoneField a 0-based index, while i counts fields from 1,
    // hence the i - 1 comparison. With fields 3 and phoneField 2, the loop adds one field,
    // "08003".
    const ImportDescription &d = importDescription(kind);
    QStringList fields{id, name};
    for (int i = 3; i <= d.fields; ++i)
        fields << (i - 1 == d.phoneField ? QStringLiteral("0800%1").arg(i) : QStringLiteral("f%1").arg(i));
    // A null phone keeps the generated number; any other value, even an empty one, replaces it.
    if (!phone.isNull())
        fields[d.phoneField] = phone;
    return fields.join('\t');
}

// id -> name of the stored rows of the kind's table.
QMap<QString, QString> stored(Connection &c, ImportKind kind)
{
    const ImportDescription &d = importDescription(kind);
    // Each table names its name column differently; key column and table come from the
    // description.
    const QString name = kind == ImportKind::Outlets ? "namars" : kind == ImportKind::Canvasers ? "namacanvas" : "nama";
    QMap<QString, QString> rows;
    const ResultSet stored = c.select("SELECT " + d.key + "," + name + " FROM " + d.table);
    for (const QVariantList &row : stored.rows())
        rows.insert(row.at(0).toString(), row.at(1).toString());
    return rows;
}

void addKindColumn()
{
    QTest::addColumn<ImportKind>("kind");
    QTest::addColumn<int>("batch");
    const QList<std::pair<const char *, ImportKind>> kinds{
        {"outlets", ImportKind::Outlets}, {"canvasers", ImportKind::Canvasers}, {"agents", ImportKind::Agents}};
    // Batches of one line and of two lines put every case across a batch boundary.
    for (const auto &[name, kind] : kinds) {
        // Batch 1000 exceeds every file here, so all lines go in one batch.
        for (int batch : {1, 2, 1000})
            QTest::addRow("%s/%d", name, batch) << kind << batch;
    }
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("import.txt");
    QFile file(path);
    // The QFile closes when the function returns, so the bytes are flushed before the caller reads
    // the path.
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

class TestImporter : public QObject
{
    Q_OBJECT
private slots:
    void fileText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // ASCII double quotes are dropped ("Ani" loses its quotes) while valid UTF-8 is kept.
        QTest::newRow("UTF-8 with LF") << QByteArray("0811\tCaf\xc3\xa9 \"Ani\"\n0812\tB\n")
                                       << "0811\tCafé Ani\n0812\tB\n";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf"
                                                      "0811\tA\n")
                                        << "0811\tA\n";
        // Bytes that are not UTF-8 are read as Windows-1252 (0xE9 é, 0x80 €, 0x93 and 0x94 curly
        // quotes, which are kept), and CR LF becomes LF.
        QTest::newRow("Windows-1252 with CR LF")
            << QByteArray("0811\tCaf\xe9\r\n0812\t\x80 \x93x\x94\r\n") << "0811\tCafé\n0812\t€ “x”\n";
        QTest::newRow("CR alone") << QByteArray("a\rb") << "a\nb";
        QTest::newRow("empty") << QByteArray() << QString();
        // Quotes only leaves no text once the quotes are dropped.
        QTest::newRow("quotes only") << QByteArray("\"\"") << QString();
    }
    void fileText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QCOMPARE(readImportFile(writeFile(dir, bytes)), text);
        // A missing file yields empty text, not an error.
        QCOMPARE(readImportFile(dir.filePath("missing.txt")), QString());
    }

    void checksBeforeTheLoad()
    {
        QCOMPARE(importProblem(ImportKind::Outlets, ""), QString("Tidak ada data"));
        QCOMPARE(importProblem(ImportKind::Canvasers, ""), QString("Tidak ada data"));
        QCOMPARE(importProblem(ImportKind::Outlets, "1\t2\t3\t4\t5\t6\t7\t8\t9\r\nx"), QString());
        // For outlets the message carries no column counts, unlike canvasers and agents.
        QCOMPARE(importProblem(ImportKind::Outlets, "1\t2\t3\t4\t5\t6\t7\t8\t9\t10"), QString("Data Tidak Valid"));
        QCOMPARE(importProblem(ImportKind::Agents, "1\t2\t3"), QString());
        // A last empty field ends the line with a TAB: one field less.
        QCOMPARE(importProblem(ImportKind::Canvasers, "C1\tNama\t\nC2\tB\tC"),
            QString("Data Tidak Valid, Jumlah Kolom wajib 3 kolom, saat ini ada 2"));
        // A lone line break is a first line of zero fields.
        QCOMPARE(importProblem(ImportKind::Agents, "\n"),
            QString("Data Tidak Valid, Jumlah Kolom wajib 3 kolom, saat ini ada 0"));
        // A file of another separator is told what is expected.
        QCOMPARE(importProblem(ImportKind::Agents, "AG1;Ani;0812\nAG2;Budi;0813"),
            QString("Data Tidak Valid, Jumlah Kolom wajib 3 kolom, saat ini ada 1\nKolom harus dipisah TAB, file ini "
                    "memakai \";\". Simpan dari Excel sebagai \"Text (Tab delimited)\"."));
        // The TAB hint is added when the first line uses ";" or ",".
        QCOMPARE(importProblem(ImportKind::Outlets, "0811,Toko,SD,BO,k,Jl. A,Kc,Kb,022"),
            QString("Data Tidak Valid\nKolom harus dipisah TAB, file ini memakai \",\". Simpan dari Excel sebagai "
                    "\"Text (Tab delimited)\"."));

        // Only the first line is shown, its fields trimmed (" A1 " becomes A1), lines joined by CR
        // LF.
        QCOMPARE(sampleQuestion(ImportKind::Agents, " A1 \tAni\t0812\nx"),
            QString("Sample Data :\r\nID Agen = A1\r\nNAMA = Ani\r\nNOMOR HP = 0812\r\nYakin menyimpan semua data ?"));
        QCOMPARE(sampleQuestion(ImportKind::Canvasers, "C1\tAsep\t0813"),
            QString("Sample Data :\r\nIDCANVASER = C1\r\nNAMA CANVAS = Asep\r\nNOMOR HP = 0813\r\nYakin menyimpan "
                    "semua data ?"));
        QCOMPARE(sampleQuestion(ImportKind::Outlets, "1\t2\t3\t4\t5\t6\t7\t8\t9"),
            QString("Sample Data :\r\nMSISDN RS = 1\r\nNAMARS = 2\r\nNama SD = 3\r\nIDCanvas/BO = 4\r\nKeterangan = "
                    "5\r\nAlamat = 6\r\nKecamatan = 7\r\nKabupaten = 8\r\nNoTelp Lain = 9\r\nYakin menyimpan semua "
                    "data ?"));
        // Each stop message ends with a blank.
        QCOMPARE(stopMessage(ImportKind::Outlets, "0811"), QString("MSISDN RS 0811 sudah ada sebelumnya "));
        QCOMPARE(stopMessage(ImportKind::Canvasers, "C1"), QString("IDCanvaser C1 sudah ada sebelumnya "));
        QCOMPARE(stopMessage(ImportKind::Agents, "A1"), QString("IDAgen A1 sudah ada sebelumnya "));
    }

    // An id goes into commands: a file with ids that cannot is refused whole, naming each line.
    void idsThatCannotGoIntoACommand_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        // Baris numbers are 1-based file lines.
        QTest::newRow("MSISDN with letters")
            << ImportKind::Outlets
            << line(ImportKind::Outlets, "0811", "a") + "\n" + line(ImportKind::Outlets, "08abc12", "b")
            << "Baris 2: MSISDN RS hanya boleh angka: \"08abc12\"";
        // "C.2" has too few fields, so it is passed over here rather than judged; " CV 3 " is
        // trimmed and refused for its inner blank.
        QTest::newRow("canvaser id with a blank, a short line passed over")
            << ImportKind::Canvasers
            << line(ImportKind::Canvasers, "CV1", "a") + "\nC.2\n" + line(ImportKind::Canvasers, " CV 3 ", "a")
            << "Baris 3: IDCanvaser hanya boleh huruf dan angka: \"CV 3\"";
        QTest::newRow("phone numbers with letters, or a + within")
            << ImportKind::Canvasers
            << QStringList{line(ImportKind::Canvasers, "CV1", "a", "08129abc"),
                   line(ImportKind::Canvasers, "CV2", "b", " +6281298700003 "),
                   line(ImportKind::Canvasers, "CV3", "c", "0812+1")}
                   .join("\n")
            << "Baris 1: Nomor HP hanya boleh angka, boleh diawali +: \"08129abc\"\n"
               "Baris 3: Nomor HP hanya boleh angka, boleh diawali +: \"0812+1\"";
        QTest::newRow("outlet's other number")
            << ImportKind::Outlets << line(ImportKind::Outlets, "0811", "a", "0813-ABC-xyz")
            << "Baris 1: No Telp Lain hanya boleh angka, boleh diawali +: \"0813-ABC-xyz\"";
        // An empty id gets its own message, "belum diisi", instead of the character rule.
        QTest::newRow("agent ids with a dot and empty")
            << ImportKind::Agents << line(ImportKind::Agents, "AG.3", "a") + "\n" + line(ImportKind::Agents, "", "b")
            << "Baris 1: IDAgen hanya boleh huruf dan angka: \"AG.3\"\n"
               "Baris 2: IDAgen belum diisi";
        QStringList lines;
        QStringList listed;
        // 23 bad ids: the first 20 are listed one by one, and the remaining 3 are counted in a
        // final line.
        for (int i = 1; i <= 23; ++i) {
            lines << line(ImportKind::Agents, QString("A-%1").arg(i), "x");
            if (i <= 20)
                listed << QString("Baris %1: IDAgen hanya boleh huruf dan angka: \"A-%1\"").arg(i);
        }
        QTest::newRow("the first 20, then the rest counted")
            << ImportKind::Agents << lines.join("\n") << (listed + QStringList{"\u2026 dan 3 baris lain"}).join('\n');
    }
    void idsThatCannotGoIntoACommand()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(importProblem(kind, text), problem);
    }

    // Lines passed over are listed with their reasons: the first 20, then how many more.
    void skippedLinesAreListed()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // Stores S first, so the Skip run meets S as an existing id.
        runImport(c, ImportKind::Agents, ImportMethod::Stop, line(ImportKind::Agents, "S", "lama"), kUser);
        QStringList lines(22, line(ImportKind::Agents, "S", "baru"));
        // The 22 duplicates plus the two-field "S\tbaru" make 23 skipped lines; only N1 is stored.
        // Batch 5 splits them.
        lines << "S\tbaru" << line(ImportKind::Agents, "N1", "baru");
        const ImportResult r = runImport(c, ImportKind::Agents, ImportMethod::Skip, lines.join('\n'), kUser, {}, 5);
        QStringList expected{
            "Loading Sukses, Data Telah Tersimpan", "Tersimpan 1 baris, dilewati 23 baris, diganti 0 baris"};
        for (int i = 1; i <= 20; ++i)
            expected << QString("Baris %1: IDAgen S sudah ada sebelumnya").arg(i);
        // The 3 counted are the two last duplicates and the short line.
        expected << "\u2026 dan 3 baris lain";
        QCOMPARE(importMessage(ImportKind::Agents, r), expected.join('\n'));
    }

    // The sample files of the repository load whole.
    void sampleFiles_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("outlets") << ImportKind::Outlets << "rs.txt";
        QTest::newRow("canvasers") << ImportKind::Canvasers << "canvaser.txt";
        QTest::newRow("agents") << ImportKind::Agents << "agen.txt";
    }
    void sampleFiles()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, file);
        // The two arguments are passed as TestDatabase takes them.
        TestDatabase db(true, true);
        const QString text = readImportFile(QStringLiteral(KALAWA_SOURCE_DIR "/samples/") + file);
        QVERIFY(importProblem(kind, text).isEmpty());
        const ImportResult r = runImport(db.connection(), kind, ImportMethod::Stop, text, kUser);
        QCOMPARE(r.end, ImportResult::End::Finished);
        // Every line of the sample file must be stored, with none skipped.
        QCOMPARE(r.stored, importLines(text).size());
        QCOMPARE(r.skipped, 0);
    }

    // The file's cases that are the same for the three lists.
    void linesOfAFile_data() { addKindColumn(); }
    void linesOfAFile()
    {
        QFETCH(ImportKind, kind);
        QFETCH(int, batch);
        TestDatabase db;
        Connection &c = db.connection();
        const int n = importDescription(kind).fields;
        const QString text = line(kind, "0800", "NAMA") + "\r\n" + line(kind, "  0801 ", "  Nama Satu  ")
            + "\r\n" // blanks trimmed
            + QStringList(n - 1, "v").join('\t') + "\t\r\n" // last field empty: one field short
            + line(kind, "0802", "Dua") + "\textra\textra\r\n" // extra fields ignored
            + "\r\n" // an empty line has too few fields
            + line(kind, "0803", "Tiga") + "\r\n";
        QVERIFY(importProblem(kind, text).isEmpty());
        const ImportResult r = runImport(c, kind, ImportMethod::Stop, text, kUser, {}, batch);
        QCOMPARE(r.end, ImportResult::End::Finished);
        QCOMPARE(importMessage(kind, r),
            QString("Loading Sukses, Data Telah Tersimpan\nTersimpan 4 baris, dilewati 2 baris, diganti 0 baris\n"
                    "Baris 3: %1 kolom, wajib %2\nBaris 5: 0 kolom, wajib %2")
                .arg(n - 1)
                .arg(n));
        QCOMPARE(stored(c, kind),
            (QMap<QString, QString>{{"0800", "NAMA"}, {"0801", "Nama Satu"}, {"0802", "Dua"}, {"0803", "Tiga"}}));
    }

    void stopAtTheFifthLineKeepsFour_data() { addKindColumn(); }
    void stopAtTheFifthLineKeepsFour()
    {
        QFETCH(ImportKind, kind);
        QFETCH(int, batch);
        TestDatabase db;
        Connection &c = db.connection();
        QVERIFY(runImport(c, kind, ImportMethod::Stop, line(kind, "E5", "Lama"), kUser).stored == 1);
        QStringList lines;
        // Lines are N1..N4, e5, N6, N7; Stop halts at e5, so N6 and N7 are never written.
        for (int i = 1; i <= 7; ++i)
            lines << line(kind, i == 5 ? "e5" : QString("N%1").arg(i), "Baru"); // the server's comparison: e5 is E5
        const ImportResult r = runImport(c, kind, ImportMethod::Stop, lines.join("\r\n"), kUser, {}, batch);
        QCOMPARE(r.end, ImportResult::End::Stopped);
        QCOMPARE(r.line, 5);
        // A code is read in upper case; an outlet's MSISDN as it stands.
        const QString id = kind == ImportKind::Outlets ? "e5" : "E5";
        QCOMPARE(r.id, id);
        QCOMPARE(r.stored, 4);
        QCOMPARE(stored(c, kind).keys(), (QStringList{"E5", "N1", "N2", "N3", "N4"}));
        // The stopped line does not overwrite the existing row.
        QCOMPARE(stored(c, kind).value("E5"), QString("Lama"));
        QCOMPARE(importMessage(kind, r), stopMessage(kind, id) + "\nTersimpan 4 baris sebelum berhenti di baris 5");
    }

    // Each line sees the rows that earlier lines of the same file wrote.
    void repeatedIdsInOneFile_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<ImportMethod>("method");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("names"); // id=name of the stored rows
        QTest::addColumn<int>("stopLine");
        const QList<std::pair<const char *, ImportKind>> kinds{
            {"outlets", ImportKind::Outlets}, {"canvasers", ImportKind::Canvasers}, {"agents", ImportKind::Agents}};
        for (const auto &[name, kind] : kinds) {
            // Batches of 1, 2 and 3 cut the six lines at every boundary; 1000 keeps them together.
            for (int batch : {1, 2, 3, 1000}) {
                // Update: A and B are new (2 stored); a, S, A and " b" each replace a row (4), so
                // the last writes win: A=a3, B=b2, S=s2.
                QTest::addRow("%s/update/%d", name, batch)
                    << kind << ImportMethod::Update << batch << "Tersimpan 2 baris, dilewati 0 baris, diganti 4 baris"
                    << "A=a3 B=b2 S=s2" << 0;
                // Skip keeps the first writes, A=a1 and B=b1, and leaves S=lama.
                QTest::addRow("%s/skip/%d", name, batch)
                    << kind << ImportMethod::Skip << batch << "Tersimpan 2 baris, dilewati 4 baris, diganti 0 baris"
                    << "A=a1 B=b1 S=lama" << 0;
                QTest::addRow("%s/stop/%d", name, batch)
                    << kind << ImportMethod::Stop << batch << "Tersimpan 2 baris, dilewati 0 baris, diganti 0 baris"
                    << "A=a1 B=b1 S=lama" << 3;
            }
        }
    }
    void repeatedIdsInOneFile()
    {
        QFETCH(ImportKind, kind);
        QFETCH(ImportMethod, method);
        QFETCH(int, batch);
        QFETCH(QString, counts);
        QFETCH(QString, names);
        QFETCH(int, stopLine);
        TestDatabase db;
        Connection &c = db.connection();
        runImport(c, kind, ImportMethod::Stop, line(kind, "S", "lama"), kUser);
        const QString text = QStringList{line(kind, "A", "a1"), line(kind, "B", "b1"), line(kind, "a", "a2"),
            line(kind, "S", "s2"), line(kind, "A", "a3"), line(kind, " b", "b2")}
                                 .join("\n");
        const ImportResult r = runImport(c, kind, method, text, kUser, {}, batch);
        QCOMPARE(importCounts(r), counts);
        QCOMPARE(r.end, stopLine ? ImportResult::End::Stopped : ImportResult::End::Finished);
        // A finished run reports the last line, 6.
        QCOMPARE(r.line, stopLine ? stopLine : 6);
        QStringList found;
        const QMap<QString, QString> rows = stored(c, kind);
        for (auto it = rows.begin(); it != rows.end(); ++it)
            found << it.key().toUpper() + "=" + it.value();
        found.sort();
        QCOMPARE(found.join(' '), names);
    }

    void updateReplacesAnOutlet()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("INSERT INTO rs (msisdn,namars,namasd,keterangan,flag,alamat,kecamatan,kabupaten,notelp,respond,tanggal,"
               "waktu,op) VALUES (\"0811\",\"Lama\",\"SD\",\"k\",-1,\"Jl Lama\",\"kc\",\"kb\",\"t\",\"DONE\","
               "\"2020-01-02\",\"03:04:05\",\"old\")");
        const QString text = "0811\tBaru\tSD B\tBO9\tKet\tJl. Baru 1\tKec\tKab\t0222\n0812\tDua\tSD\tBO\t\tA\tB\tC\tD";
        // One second earlier, as waktu holds whole seconds and may round below the start.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const ImportResult r = runImport(c, ImportKind::Outlets, ImportMethod::Update, text, kUser);
        QCOMPARE(importCounts(r), QString("Tersimpan 1 baris, dilewati 0 baris, diganti 1 baris"));
        const ResultSet row = c.select("SELECT * FROM rs WHERE msisdn=\"0811\"");
        QCOMPARE(row.rowCount(), 1);
        // The first ten columns are msisdn, namars, namasd, keterangan, flag, alamat, kecamatan,
        // kabupaten, notelp and respond. Update resets flag -1 to 1 and respond "DONE" to empty,
        // and the BO field (4th) is dropped.
        QCOMPARE(row.rows().first().mid(0, 10),
            (QVariantList{"0811", "Baru", "SD B", "Ket", 1, "Jl. Baru 1", "Kec", "Kab", "0222", ""}));
        const QDateTime at(row.value(0, "tanggal").toDate(), QTime::fromString(row.value(0, "waktu").toString()));
        QVERIFY(at >= before && at <= QDateTime::currentDateTime());
        QCOMPARE(row.value(0, "op"), QVariant(kUser));
        // BO is not stored anywhere; the other outlet's empty remark is empty.
        QCOMPARE(
            c.select("SELECT keterangan, flag FROM rs WHERE msisdn=\"0812\"").rows().first(), (QVariantList{"", 1}));
    }

    void cancelAfterTheLineInHand()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QStringList lines;
        // Zero-padding (G01..G10) makes the stored keys sort in line order.
        for (int i = 1; i <= 10; ++i)
            lines << line(ImportKind::Agents, QString("G%1").arg(i, 2, 10, QChar('0')), "x");
        QList<int> seen;
        const ImportResult r = runImport(
            c, ImportKind::Agents, ImportMethod::Stop, lines.join('\n'), kUser,
            [&](int handled) {
                seen << handled;
                return handled < 3;
            },
            1000);
        QCOMPARE(r.end, ImportResult::End::Cancelled);
        QCOMPARE(r.line, 3);
        QCOMPARE(seen, (QList<int>{1, 2, 3}));
        QCOMPARE(stored(c, ImportKind::Agents).keys(), (QStringList{"G01", "G02", "G03"}));
    }

    // A server error names the line it stopped at; the lines before it stay.
    void databaseErrorNamesItsLine_data()
    {
        QTest::addColumn<int>("batch");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("one batch") << 1000;
    }
    void databaseErrorNamesItsLine()
    {
        QFETCH(int, batch);
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("CREATE TRIGGER refuse BEFORE INSERT ON canvaser FOR EACH ROW "
               "IF NEW.namacanvas = \"BOOM\" THEN SIGNAL SQLSTATE \"45000\" SET MESSAGE_TEXT = \"Ditolak server\"; END "
               "IF");
        const QString text = QStringList{line(ImportKind::Canvasers, "C1", "a"), line(ImportKind::Canvasers, "C2", "b"),
            line(ImportKind::Canvasers, "C3", "BOOM"), line(ImportKind::Canvasers, "C4", "d")}
                                 .join('\n');
        const ImportResult r = runImport(c, ImportKind::Canvasers, ImportMethod::Stop, text, kUser, {}, batch);
        QCOMPARE(r.end, ImportResult::End::Failed);
        QCOMPARE(r.line, 3);
        QCOMPARE(r.error, QString("Ditolak server"));
        QCOMPARE(stored(c, ImportKind::Canvasers).keys(), (QStringList{"C1", "C2"}));
    }

    void missingTableFailsAtTheFirstLine()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("DROP TABLE agenpulsa");
        const ImportResult r
            = runImport(c, ImportKind::Agents, ImportMethod::Skip, "x\n" + line(ImportKind::Agents, "A", "b"), kUser);
        QCOMPARE(r.end, ImportResult::End::Failed);
        QCOMPARE(r.line, 2);
        QVERIFY2(r.error.contains("agenpulsa"), qPrintable(r.error));
    }

    // Tables an older version created: latin1, case-insensitive ids, no transactions.
    void olderLatin1Table()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("DROP TABLE canvaser");
        // MyISAM without transactions, latin1, and a case-insensitive key, so "cv1" and "CV1"
        // collide.
        c.exec("CREATE TABLE  `canvaser` (`tanggal` date NOT NULL default \"0000-00-00\",`waktu` time NOT NULL default "
               "\"00:00:00\",  `idcanvaser` varchar(20) NOT NULL default \"\",  `namacanvas` varchar(40) NOT NULL "
               "default \"\",  `hpcanvaser` varchar(20) NOT NULL default \"\",  `op` varchar(20) NOT NULL default "
               "\"\",  PRIMARY KEY  (`idcanvaser`)) ENGINE=MyISAM DEFAULT CHARSET=latin1;");
        const QString text = QStringList{line(ImportKind::Canvasers, "cv1", "José"),
            line(ImportKind::Canvasers, "CV1", "dua"), line(ImportKind::Canvasers, "CV2", "tiga")}
                                 .join('\n');
        // Batch 2 puts both colliding lines in one batch; the second is skipped. The id is stored
        // upper-cased as CV1, and "José" survives latin1.
        const ImportResult r = runImport(c, ImportKind::Canvasers, ImportMethod::Skip, text, kUser, {}, 2);
        QCOMPARE(importCounts(r), QString("Tersimpan 2 baris, dilewati 1 baris, diganti 0 baris"));
        QCOMPARE(stored(c, ImportKind::Canvasers), (QMap<QString, QString>{{"CV1", "José"}, {"CV2", "tiga"}}));
    }
};

QTEST_GUILESS_MAIN(TestImporter)
#include "tst_importer.moc"
