/*
 * Saves a one-row list as .xls with saveList, has LibreOffice's soffice convert it to CSV, and
 * checks what a spreadsheet reads back. Text cells must keep their leading zeros and runs of
 * blanks, numbers must come back as plain numbers, and the totals line must be present.
 * initTestCase looks up soffice and skips the whole case when it is absent. convertToCsv then uses
 * that path and the temporary folder, which holds the .xls, the CSV output and the LibreOffice
 * profile.
 */
#include "output/listexport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;

// How a spreadsheet program reads the saved files: LibreOffice converts them to CSV.
class TestSpreadsheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_soffice = QStandardPaths::findExecutable("soffice");
        if (m_soffice.isEmpty())
            QSKIP("soffice (libreoffice-calc-nogui) is not installed");
        QVERIFY(m_folder.isValid());
    }

    void xlsKeepsLeadingZerosBlanksAndTotals()
    {
        const ResultSet rows({"tanggal", "nota", "msisdnrs", "harga", "catatan"},
            {{QDate(2026, 1, 13), QString("0003"), QString("081299900001"), 15000.0, QString("kirim  007   ok")}},
            {QMetaType::fromType<QDate>(), QMetaType::fromType<QString>(), QMetaType::fromType<QString>(),
                QMetaType::fromType<double>(), QMetaType::fromType<QString>()});
        const QString path = m_folder.filePath("daftar.xls");
        QVERIFY(saveList(
            path, {"Data Penjualan ", QDate(2026, 1, 1), QDate(2026, 1, 31), ", Sukses 1, Gagal 0", rows, {}}));

        const QStringList lines = convertToCsv(path);
        const QStringList heading{"tanggal", "nota", "msisdnrs", "harga", "catatan"};
        // The rows above the heading hold the title, so the heading line is used to find the data
        // row that follows it.
        const qsizetype at = lines.indexOf(heading.join(','));
        QVERIFY2(at >= 0 && at + 1 < lines.size(), qPrintable(lines.join('\n')));
        // A plain split on commas is enough here because none of the expected cells holds a comma.
        const QStringList cells = lines.at(at + 1).split(',');
        QCOMPARE(cells.value(1), QString("0003"));
        QCOMPARE(cells.value(2), QString("081299900001"));
        // Numbers stay numbers.
        QCOMPARE(cells.value(3), QString("15000"));
        QCOMPARE(cells.value(4), QString("kirim  007   ok"));
        // The totals line after the table is read too.
        QVERIFY2(lines.join('\n').contains("Jumlah Data = 1, Sukses 1, Gagal 0"), qPrintable(lines.join('\n')));
    }

private:
    // The file's first sheet as LibreOffice writes it as CSV, line by line.
    QStringList convertToCsv(const QString &path)
    {
        const QString out = m_folder.filePath("csv");
        QProcess office;
        office.setProcessChannelMode(QProcess::MergedChannels);
        // A profile of its own: runs at the same time do not share one.
        office.start(m_soffice,
            {"-env:UserInstallation=" + QUrl::fromLocalFile(m_folder.filePath("profile")).toString(), "--headless",
                "--convert-to", "csv", "--outdir", out, path});
        // Waits at most 240 seconds. A timeout or a non-zero exit only logs the merged output; the
        // missing CSV then gives an empty list, which fails the check on the heading.
        if (!office.waitForFinished(240000) || office.exitCode() != 0)
            qWarning("soffice: %s", office.readAll().constData());
        // LibreOffice names its output after the input, so daftar.xls becomes csv/daftar.csv.
        QFile csv(QDir(out).filePath(QFileInfo(path).completeBaseName() + ".csv"));
        if (!csv.open(QIODevice::ReadOnly))
            return {};
        // Strips carriage returns so that lines ending in CRLF compare equal to the expected text.
        return QString::fromUtf8(csv.readAll()).split("\n").replaceInStrings("\r", "");
    }

    QString m_soffice;
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
