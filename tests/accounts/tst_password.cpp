/*
 * Checks the stored password format that hashPassword writes: a tag, an iteration count, a salt
 * and a hash, separated by '$'. verifyPassword checks passwords against that format and
 * isPasswordHash recognises it. One test makes a round trip, one checks verifyPassword against a
 * known one-iteration PBKDF2 result, and a data-driven test feeds in broken stored strings that
 * must neither be recognised nor match any password.
 */
#include "accounts/password.h"

#include <QtTest>

using namespace kalawa;

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void hashThenVerify()
    {
        // The password mixes quotes, a backslash and a non-ASCII letter; the later check that
        // swaps é for e shows that this one letter alone changes the result.
        const QString hash = hashPassword("rahasia \"'\\ é");
        const QStringList parts = hash.split('$');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QString("pbkdf2-sha256"));
        QCOMPARE(parts.at(1).toInt(), kPasswordIterations);
        QVERIFY(isPasswordHash(hash));
        QVERIFY(verifyPassword("rahasia \"'\\ é", hash));
        QVERIFY(!verifyPassword("rahasia \"'\\ e", hash));
        QVERIFY(!verifyPassword("", hash));
        // A fresh salt each time.
        QVERIFY(hashPassword("rahasia \"'\\ é") != hash);
        // An empty password still hashes and verifies, unlike an empty stored string, which never
        // matches.
        QVERIFY(verifyPassword("", hashPassword("")));
    }

    void matchesAnIndependentVector()
    {
        // RFC 7914, section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1), first 32 bytes.
        const QByteArray expected
            = QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
        // Built by hand in the stored layout with a count of 1, so only verifyPassword's own
        // derivation is under test.
        const QString stored = "pbkdf2-sha256$1$" + QString::fromLatin1(QByteArray("salt").toBase64()) + "$"
            + QString::fromLatin1(expected.toBase64());
        QVERIFY(verifyPassword("passwd", stored));
        QVERIFY(!verifyPassword("passwe", stored));
    }

    void malformedNeverMatches_data()
    {
        QTest::addColumn<QString>("stored");
        const QString salt = QString::fromLatin1(QByteArray("salt").toBase64());
        const QString hash = QString::fromLatin1(QByteArray(32, 'x').toBase64());
        QTest::newRow("empty") << QString();
        QTest::newRow("plain text") << QString("rahasia");
        QTest::newRow("other tag") << "argon2id$1$" + salt + "$" + hash;
        QTest::newRow("no count") << "pbkdf2-sha256$$" + salt + "$" + hash;
        QTest::newRow("zero count") << "pbkdf2-sha256$0$" + salt + "$" + hash;
        QTest::newRow("huge count") << "pbkdf2-sha256$2000000000$" + salt + "$" + hash;
        QTest::newRow("bad base64") << "pbkdf2-sha256$1$" + salt + "$!!!!";
        QTest::newRow("short hash") << "pbkdf2-sha256$1$" + salt + "$"
                + QString::fromLatin1(QByteArray(8, 'x').toBase64());
        QTest::newRow("no salt") << "pbkdf2-sha256$1$$" + hash;
        // The trailing '$' makes a fifth part, which the four-part layout refuses.
        QTest::newRow("extra part") << "pbkdf2-sha256$1$" + salt + "$" + hash + "$";
    }
    void malformedNeverMatches()
    {
        QFETCH(QString, stored);
        QVERIFY(!isPasswordHash(stored));
        QVERIFY(!verifyPassword("", stored));
        // The stored string itself, used as the password, must not match either.
        QVERIFY(!verifyPassword(stored, stored));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
