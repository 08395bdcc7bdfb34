#include "base/connectionfile.h"
#include "base/helpers.h"
#include "base/workstation.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;

class TestConnectionFile : public QObject
{
    Q_OBJECT
private slots:
    void scrambleRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("rahasia123");
        QTest::newRow("sums past 255") << QByteArray("\xff\xfe\x80\x81zz");
        QTest::newRow("every byte") << [] {
            QByteArray all;
            for (int i = 1; i < 256; ++i)
                all += char(i);
            return all;
        }();
    }
    void scrambleRoundTrips()
    {
        QFETCH(QByteArray, plain);
        const QString password = QString::fromLatin1(plain);
        const QString scrambled = scramblePassword(password);
        QCOMPARE(scrambled.toLatin1().size(), password.toUtf8().size());
        QCOMPARE(unscramblePassword(scrambled), password);
    }

    // Known input, known scrambled bytes: the form every init.ini and old
    // staff password was written in, which must not change.
    void scrambleVectors_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QByteArray>("scrambled");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("one byte") << "a" << QByteArray::fromHex("ac");
        QTest::newRow("two bytes") << "ab" << QByteArray::fromHex("acc3");
        QTest::newRow("word") << "rahasia" << QByteArray::fromHex("bdd3c9c9d4dcca");
        QTest::newRow("sums past 255, UTF-8") << QString::fromUtf8("\xC3\xA9") << QByteArray::fromHex("0e6c");
        QTest::newRow("separator and line break") << "p=w\r\n " << QByteArray::fromHex("bbadb484172a");
    }
    void scrambleVectors()
    {
        QFETCH(QString, plain);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(scramblePassword(plain).toLatin1(), scrambled);
        QCOMPARE(unscramblePassword(QString::fromLatin1(scrambled)), plain);
    }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // host, port, user, database
        QTest::newRow("as written") << "ipserver=10.0.0.5\r\nport=3307\r\nuser=kasir\r\ndb=kalawa\r\n\r\n"
                                    << QStringList{"10.0.0.5", "3307", "kasir", "kalawa"};
        QTest::newRow("keys without case, blanks trimmed") << " PORT = 3310 \r\nIpServer=\thost\t\r\n"
                                                           << QStringList{"host", "3310", "", ""};
        QTest::newRow("empty value ignored") << "db=\r\nport=\r\nipserver=h\r\n" << QStringList{"h", "3306", "", ""};
        QTest::newRow("text after a second = dropped") << "db=a=b\r\nipserver=h\r\n"
                                                       << QStringList{"h", "3306", "", "a"};
        QTest::newRow("last of a repeated key") << "user=a\r\nuser=b\r\n" << QStringList{"", "3306", "b", ""};
        QTest::newRow("unknown keys") << "foo=bar\r\nnoequals\r\n" << QStringList{"", "3306", "", ""};
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ConnectionSettings settings;
        QVERIFY(readConnectionFile(text, settings));
        QCOMPARE((QStringList{settings.host, settings.port, settings.user, settings.database}), expected);
    }

    void emptyFileReadsAsNothing()
    {
        ConnectionSettings settings;
        QVERIFY(!readConnectionFile(QString(), settings));
        QCOMPARE(settings, ConnectionSettings{});
    }

    void writtenFileReadsBack()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("init.ini");
        const ConnectionSettings settings{"db.local", "3306", "kasir", "p@ss word", "kalawa"};
        QVERIFY(writeConnectionFile(name, settings));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(name) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(name).testFlags(QFile::ReadOwner | QFile::WriteOwner));

        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Six lines, each ended by CR LF, the last one empty.
        QCOMPARE(bytes.count("\r\n"), 6);
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.at(0), QByteArray("ipserver=db.local\r"));
        QCOMPARE(lines.at(1), QByteArray("port=3306\r"));
        QCOMPARE(lines.at(2), QByteArray("user=kasir\r"));
        QCOMPARE(lines.at(3), QByteArray("db=kalawa\r"));
        QVERIFY(lines.at(4).startsWith("pass="));
        QVERIFY(!lines.at(4).contains("p@ss"));
        QCOMPARE(lines.at(5), QByteArray("\r"));
        QVERIFY(bytes.endsWith("\r\n\r\n"));

        ConnectionSettings read;
        QVERIFY(readConnectionFile(readTextFile(name), read));
        QCOMPARE(read, settings);
    }

    void unwritableFileReportsFailure()
    {
        QTemporaryDir dir;
        QVERIFY(!writeConnectionFile(dir.filePath("no/such/folder/init.ini"), ConnectionSettings{}));
    }

    void workstationIdentifier()
    {
        qputenv("KALAWA_WORKSTATION_ID", "1a2b3c4d");
        QCOMPARE(workstationId(), QString("1A2B3C4D"));
        qputenv("KALAWA_WORKSTATION_ID", "not hex!");
        QCOMPARE(workstationId(), QString());
        qunsetenv("KALAWA_WORKSTATION_ID");
        const QString id = workstationId();
        QVERIFY(id.isEmpty() || QRegularExpression("^[0-9A-F]{8}$").match(id).hasMatch());
        QCOMPARE(workstationId(), id);
    }
};

QTEST_GUILESS_MAIN(TestConnectionFile)
#include "tst_connectionfile.moc"
