/*
 * Qt Test cases for the connection file and its helpers. They cover the password scrambling,
 * checked both by round trips and by fixed byte vectors, and the parsing of init.ini text into
 * ConnectionSettings. They also cover the exact layout and file mode that writeConnectionFile
 * produces, how write failures are reported, the rule that picks which init.ini path to use, and
 * the workstation identifier taken from the environment. No widgets are used, so the tests run
 * under QTEST_GUILESS_MAIN.
 */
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
        // The lambda is called immediately, producing bytes 1 to 255 in order; byte 0 is left out
        // of the row.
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
        // fromLatin1 maps each byte to one character, so bytes 128 to 255 become characters that
        // take two bytes each in UTF-8.
        const QString password = QString::fromLatin1(plain);
        const QString scrambled = scramblePassword(password);
        // There is one scrambled character per UTF-8 byte of the password. For example, the
        // six-byte row "\xff\xfe\x80\x81zz" has four characters that encode as two UTF-8 bytes and
        // two that encode as one, giving 4×2+2 = 10 bytes and therefore 10 scrambled characters.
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
        // One QString character that UTF-8 encodes as two bytes yields two scrambled bytes.
        QTest::newRow("sums past 255, UTF-8") << QString::fromUtf8("\xC3\xA9") << QByteArray::fromHex("0e6c");
        QTest::newRow("separator and line break") << "p=w\r\n " << QByteArray::fromHex("bbadb484172a");
    }
    void scrambleVectors()
    {
        QFETCH(QString, plain);
        QFETCH(QByteArray, scrambled);
        // The scrambled characters all lie in 0–255, so toLatin1 returns their exact bytes for the
        // byte-for-byte comparison, and fromLatin1 rebuilds them for the reverse check.
        QCOMPARE(scramblePassword(plain).toLatin1(), scrambled);
        QCOMPARE(unscramblePassword(QString::fromLatin1(scrambled)), plain);
    }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        // Default port is "3306" whenever the text gives no usable port; the other fields default
        // to empty.
        QTest::addColumn<QStringList>("expected"); // host, port, user, database
        QTest::newRow("as written") << "ipserver=10.0.0.5\r\nport=3307\r\nuser=kasir\r\ndb=kalawa\r\n\r\n"
                                    << QStringList{"10.0.0.5", "3307", "kasir", "kalawa"};
        QTest::newRow("keys without case, blanks trimmed") << " PORT = 3310 \r\nIpServer=\thost\t\r\n"
                                                           << QStringList{"host", "3310", "", ""};
        QTest::newRow("empty value ignored") << "db=\r\nport=\r\nipserver=h\r\n" << QStringList{"h", "3306", "", ""};
        QTest::newRow("text after a second = dropped") << "db=a=b\r\nipserver=h\r\n"
                                                       << QStringList{"h", "3306", "", "a"};
        // A key that appears twice keeps the later value.
        QTest::newRow("last of a repeated key") << "user=a\r\nuser=b\r\n" << QStringList{"", "3306", "b", ""};
        QTest::newRow("unknown keys") << "foo=bar\r\nnoequals\r\n" << QStringList{"", "3306", "", ""};
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ConnectionSettings settings;
        // Any non-empty text reads successfully, even one with no known key, as the unknown-keys
        // row shows.
        QVERIFY(readConnectionFile(text, settings));
        QCOMPARE((QStringList{settings.host, settings.port, settings.user, settings.database}), expected);
    }

    void emptyFileReadsAsNothing()
    {
        ConnectionSettings settings;
        // Empty text returns false and leaves the settings equal to a default-constructed value.
        QVERIFY(!readConnectionFile(QString(), settings));
        QCOMPARE(settings, ConnectionSettings{});
    }

    void writtenFileReadsBack()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("init.ini");
        // The fields are host, port, user, password and database; the password goes to the pass=
        // line and database to db=.
        const ConnectionSettings settings{"db.local", "3306", "kasir", "p@ss word", "kalawa"};
        QVERIFY(writeConnectionFile(name, settings));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // No group or other permission bit may be set, because the file holds the scrambled
        // password.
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
        // The pass= line must not contain the plain password.
        QVERIFY(!lines.at(4).contains("p@ss"));
        QCOMPARE(lines.at(5), QByteArray("\r"));
        QVERIFY(bytes.endsWith("\r\n\r\n"));

        ConnectionSettings read;
        QVERIFY(readConnectionFile(readTextFile(name), read));
        QCOMPARE(read, settings);
    }

    void unwritableFileReportsFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file where its folder should be") << "file/init.ini"
                                                           << "Not a directory";
        QTest::newRow("a folder in its place") << "folder"
                                               << "Is a directory";
    }

    void unwritableFileReportsFailure()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(writeTextFile(dir.filePath("file"), "x"));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QString error;
        // The error text is the system's reason alone, without the path.
        QVERIFY(!writeConnectionFile(dir.filePath(name), ConnectionSettings{}, &error));
        QCOMPARE(error, reason);
    }

    // The user's own file may live in a folder not made yet; one that exists
    // keeps its mode, so the system's file stays readable by the gateway's group.
    void writeMakesTheFolderAndKeepsAnExistingFilesMode()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath("config/kalawa/init.ini");
        const ConnectionSettings settings{"db.local", "3306", "kasir", "rahasia", "kalawa"};
        QVERIFY(writeConnectionFile(fresh, settings));
        // Missing parent folders are created and the new file gets owner read and write only.
        // ReadUser and WriteUser appear as well because the current user owns the file.
        QCOMPARE(QFile::permissions(fresh), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        const QString shared = dir.filePath("init.ini");
        // The old content is longer than the new, so the equal read-back proves the file is fully
        // replaced and keeps no tail of the old text.
        QVERIFY(writeTextFile(shared, "ipserver=old.server.with.a.long.name\r\n"));
        const QFile::Permissions groupReads
            = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(shared, groupReads));
        QVERIFY(writeConnectionFile(shared, settings));
        // An existing file's group-read bit survives the rewrite.
        QCOMPARE(QFile::permissions(shared), groupReads);
        QCOMPARE(readTextFile(shared), readTextFile(fresh));
    }

    // Where init.ini is read and written: beside the program first, then the
    // system's file, then the user's own.
    void connectionFileChoice_data()
    {
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("systemExists");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a folder of its own") << false << true << true << "beside";
        QTest::newRow("there beside a program in /usr/bin") << true << false << true << "beside";
        QTest::newRow("installed, the system's file") << false << false << true << "system";
        QTest::newRow("installed, no system's file") << false << false << false << "user";
    }

    void connectionFileChoice()
    {
        QFETCH(bool, besideExists);
        QFETCH(bool, folderWritable);
        QFETCH(bool, systemExists);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QHash<QString, QString> files{{"beside", dir.filePath("bin/init.ini")},
            {"system", dir.filePath("etc/init.ini")}, {"user", dir.filePath("config/kalawa/init.ini")}};
        QVERIFY(QDir(dir.path()).mkpath("bin") && QDir(dir.path()).mkpath("etc"));
        if (besideExists)
            QVERIFY(writeTextFile(files["beside"], "ipserver=a\r\n"));
        if (systemExists)
            QVERIFY(writeTextFile(files["system"], "ipserver=b\r\n"));
        // The rule the rows pin down: the path beside the program is chosen if it exists or its
        // folder is writable. Otherwise the system's file is chosen if it exists. Otherwise the
        // user's own path is chosen, even though it does not exist yet.
        QCOMPARE(
            chooseConnectionFile({files["beside"], folderWritable, files["system"], files["user"]}), files[chosen]);
    }

    void connectionFileBesideAProgramInAFolderOfItsOwn()
    {
        QTemporaryDir dir;
        // A temporary folder is writable, so the file beside it is chosen.
        QCOMPARE(connectionFileLocation(dir.path()), QDir(dir.path()).filePath("init.ini"));
        QCOMPARE(systemConnectionFile(), QString("/etc/kalawa/init.ini"));
    }

    void workstationIdentifier()
    {
        // The environment value overrides any other source and is returned upper-cased.
        qputenv("KALAWA_WORKSTATION_ID", "1a2b3c4d");
        QCOMPARE(workstationId(), QString("1A2B3C4D"));
        qputenv("KALAWA_WORKSTATION_ID", "not hex!");
        // A value that is not hex gives an empty identifier rather than falling back to another
        // source.
        QCOMPARE(workstationId(), QString());
        qunsetenv("KALAWA_WORKSTATION_ID");
        const QString id = workstationId();
        // Without the variable, the identifier is either empty or eight upper-case hex digits, and
        // repeated calls return the same value.
        QVERIFY(id.isEmpty() || QRegularExpression("^[0-9A-F]{8}$").match(id).hasMatch());
        QCOMPARE(workstationId(), id);
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough because no widget is created.
QTEST_GUILESS_MAIN(TestConnectionFile)
#include "tst_connectionfile.moc"
