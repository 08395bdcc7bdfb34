/*
 * Drives RawPrinter against a TestPrinter queue that each test makes the system default. It checks
 * every call's return value and the writer's state, then what the queue received. states runs
 * scripts of one-letter operations with the expected result and state after each. One slot thereby
 * covers opening, writing, ending, aborting, destroying, and refusing or missing printers. The
 * other slots check printRawText on a laid-out text receipt and the reason it returns when
 * printing fails.
 */
#include "output/rawprinter.h"
#include "output/receipts.h"
#include "support/testprinter.h"

#include <QtTest>

#include <memory>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// How the queue is set up: accepting jobs, refusing them, not being the queue the writer is told
// to use, or removed so that no default exists.
enum class Queue { Ready, Refusing, Missing, NoDefault };

} // namespace

// Registered so that Queue can serve as a QTest data column.
Q_DECLARE_METATYPE(Queue)

class TestRawPrinter : public QObject
{
    Q_OBJECT
private slots:
    // ops: B beginDoc, E endDoc, A abortDoc, W writeLine("x"), T writeText("é"),
    // b writeBuffer("y"), D the writer destroyed. results and states: after each op.
    void states_data()
    {
        QTest::addColumn<Queue>("queue");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QByteArray>("printed"); // null: no job delivered
        QTest::addColumn<QString>("reason"); // part of lastError() when not empty

        // State 3 is an open job and 0 a closed writer. writeLine ends a line with LF then CR, so
        // "x" prints as x\n\r.
        QTest::newRow("line printed") << Queue::Ready << "BWE"
                                      << "111"
                                      << "330" << QByteArray("x\n\r") << "";
        // writeText sends é as the single Latin-1 byte 0xE9, and writeBuffer reports the one byte
        // it wrote.
        QTest::newRow("text and buffer") << Queue::Ready << "BTbE"
                                         << "1111"
                                         << "3330" << QByteArray("\xe9y") << "";
        // A second beginDoc while a job is open succeeds and still produces a single job.
        QTest::newRow("begin again in state 3") << Queue::Ready << "BBWE"
                                                << "1111"
                                                << "3330" << QByteArray("x\n\r") << "";
        // Without beginDoc every write returns false, while endDoc and abortDoc return true.
        QTest::newRow("closed: writes do nothing, end and abort succeed") << Queue::Ready << "WTbEA"
                                                                          << "00011"
                                                                          << "00000" << QByteArray() << "";
        QTest::newRow("write after end does nothing") << Queue::Ready << "BWEW"
                                                      << "1110"
                                                      << "3300" << QByteArray("x\n\r") << "";
        // abortDoc cancels the queued job. The later write fails, and endDoc on the closed writer
        // still returns true.
        QTest::newRow("abort cancels the job") << Queue::Ready << "BWAWE"
                                               << "11101"
                                               << "33000" << QByteArray() << "";
        // Destroying the writer mid-job cancels the job, so nothing is printed.
        QTest::newRow("destroyed while printing cancels the job") << Queue::Ready << "BWD"
                                                                  << "111"
                                                                  << "330" << QByteArray() << "";
        // A refusing queue fails beginDoc and leaves state 1, in which writes fail. endDoc then
        // returns true and closes the writer.
        QTest::newRow("refusing printer stops in state 1") << Queue::Refusing << "BWE"
                                                           << "001"
                                                           << "110" << QByteArray() << "tidak menerima pekerjaan cetak";
        QTest::newRow("refusing printer, abort closes") << Queue::Refusing << "BA"
                                                        << "01"
                                                        << "10" << QByteArray() << "tidak menerima pekerjaan cetak";
        // A missing queue or absent default fails beginDoc and leaves the writer in state 0.
        QTest::newRow("printer that does not exist") << Queue::Missing << "BWE"
                                                     << "001"
                                                     << "000" << QByteArray() << "Printer tidak ditemukan";
        QTest::newRow("no default printer") << Queue::NoDefault << "BWE"
                                            << "001"
                                            << "000" << QByteArray() << "Printer tidak ditemukan";
    }
    void states()
    {
        QFETCH(Queue, queue);
        QFETCH(QString, ops);
        QFETCH(QString, results);
        QFETCH(QString, states);
        QFETCH(QByteArray, printed);
        QFETCH(QString, reason);

        TestPrinter queuePrinter(QStringLiteral("tst_rawprinter"));
        queuePrinter.makeDefault();
        auto writer = std::make_unique<RawPrinter>();
        writer->setDocumentTitle(QStringLiteral("Urutan"));
        // Refusal and removal are applied after makeDefault, so the writer meets this queue
        // refusing, or finds no default at all.
        if (queue == Queue::Refusing)
            queuePrinter.refuseJobs();
        if (queue == Queue::Missing)
            writer->setPrinterName(QStringLiteral("no_such_queue"));
        if (queue == Queue::NoDefault)
            queuePrinter.remove();

        // An op with no return value, D, counts as true.
        for (int i = 0; i < ops.size(); ++i) {
            bool result = true;
            switch (ops.at(i).toLatin1()) {
            case 'B': result = writer->beginDoc(); break;
            case 'E': result = writer->endDoc(); break;
            case 'A': result = writer->abortDoc(); break;
            case 'W': result = writer->writeLine(QStringLiteral("x")); break;
            case 'T': result = writer->writeText(QString::fromUtf8("\u00e9")); break;
            case 'b': result = writer->writeBuffer("y") == 1; break;
            case 'D': writer.reset(); break;
            }
            // After D the writer no longer exists, which is counted as state 0.
            const int state = writer ? writer->state() : 0;
            QVERIFY2(result == (results.at(i) == '1') && state == states.at(i).digitValue(),
                qPrintable(
                    QStringLiteral("op %1 (%2): result %3, state %4").arg(i).arg(ops.at(i)).arg(result).arg(state)));
        }
        if (!reason.isEmpty())
            QVERIFY2(writer->lastError().contains(reason), qPrintable(writer->lastError()));

        // Neither case sends anything to this queue, so its jobs are not examined.
        if (queue == Queue::Missing || queue == Queue::NoDefault)
            return;
        const QList<TestPrinter::Job> jobs = queuePrinter.jobs();
        // A null QByteArray in the data means no delivered job, as distinct from an empty one.
        // Every job that exists must then be cancelled and have no output.
        if (printed.isNull()) {
            // Nothing started, or what started was cancelled and never printed.
            for (const TestPrinter::Job &job : jobs) {
                QVERIFY(job.cancelled);
                QVERIFY(queuePrinter.output(job.id).isNull());
            }
            return;
        }
        // A delivered run must produce exactly one job, titled by setDocumentTitle, with exactly
        // the expected bytes.
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.at(0).title, QStringLiteral("Urutan"));
        QCOMPARE(queuePrinter.output(jobs.at(0).id), printed);
    }

    void receiptPrintedAsOneRawJob()
    {
        TestPrinter queuePrinter(QStringLiteral("tst_rawprinter_receipt"));
        queuePrinter.makeDefault();
        TextReceipt receipt;
        receipt.header = QString::fromUtf8("Caf\u00e9 Pulsa\r\nJl. Satu");
        receipt.footer = "Terima kasih";
        receipt.date = QDate(2024, 5, 6);
        receipt.nota = "0042";
        receipt.lines.append({"S5", 2, 11000});
        receipt.total = 11000;
        // Laid out for 20 page lines, with the same 29 the receipt tests pass.
        const QString text = layoutTextReceipt(receipt, 20, 29);

        // An empty returned string means the job succeeded.
        QCOMPARE(printRawText(text, "Nota Vurori Devodu"), QString());
        const QList<TestPrinter::Job> jobs = queuePrinter.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.at(0).title, QStringLiteral("Nota Vurori Devodu"));
        // The job is the text in Latin-1 plus a final LF CR. The header's own CR LF passes through
        // unchanged, and é becomes byte 0xE9.
        const QByteArray expected = text.toLatin1() + "\n\r";
        QVERIFY(expected.contains("Caf\xe9 Pulsa\r\n"));
        QCOMPARE(queuePrinter.output(jobs.at(0).id), expected);
    }

    void failureGivesTheReason()
    {
        TestPrinter queuePrinter(QStringLiteral("tst_rawprinter_refusing"));
        queuePrinter.makeDefault();
        queuePrinter.refuseJobs();
        // The returned reason names the refusal. Once the queue is removed, printing still fails
        // with some message, and no default printer name is reported.
        QVERIFY(printRawText("x", "Nota").contains("tidak menerima pekerjaan cetak"));
        queuePrinter.remove();
        QVERIFY(!printRawText("x", "Nota").isEmpty());
        QCOMPARE(defaultPrinterName(), QString());
    }
};

QTEST_GUILESS_MAIN(TestRawPrinter)
#include "tst_rawprinter.moc"
