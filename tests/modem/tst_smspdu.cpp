/*
 * Tests the modem SMS code: mapping characters to GSM septets, normalising phone numbers, cutting
 * texts into PDU parts and text-mode pieces, building SMS-SUBMIT PDUs, checking USSD codes, and
 * decoding +CMGL listings into ReceivedSms entries, joined concatenated parts included. Fixed hex
 * vectors are wrapped into a modem answer by listing(), and the decoded entries are flattened by
 * summary() into "index|sender|text" strings so a whole listing compares in one QCOMPARE. The
 * round-trip tests start the Python codec through askGammu, one JSON request per line. That codec
 * either decodes PDUs built here or produces deliver PDUs that decodeSmsList must read back. Each
 * slot with a _data table runs once per row.
 */
#include "modem/gsmalphabet.h"
#include "modem/sending.h"
#include "modem/smspdu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace kalawa;

namespace {

using Message = std::pair<int, QByteArray>; // memory index, PDU with SMSC field

// An AT+CMGL=4 answer as a Wavecom modem gives it (echo off).
QByteArray listing(const QList<Message> &messages)
{
    // The length in each header counts octets after the SMSC field. The first two hex digits give
    // that field's length, so a 56-digit PDU starting with 05 is announced as 56 / 2 - 1 - 5 = 22.
    QByteArray out;
    for (const auto &[index, pdu] : messages) {
        // The SMSC length octet is read as hex; a malformed prefix gives 0, and the whole PDU then
        // counts.
        const int smsc = pdu.left(2).toInt(nullptr, 16);
        out += "\r\n+CMGL: " + QByteArray::number(index) + ",1,," + QByteArray::number(pdu.size() / 2 - 1 - smsc)
            + "\r\n" + pdu;
    }
    // A blank line and OK end the answer the way the modem does, so the decoder sees its usual
    // terminator after the last PDU.
    return out + "\r\n\r\nOK\r\n";
}

// Flattens each entry to "index|sender|text", so a difference in order, count or any of these
// three fields shows up in the QStringList comparison.
QStringList summary(const QList<ReceivedSms> &entries)
{
    QStringList out;
    for (const ReceivedSms &e : entries)
        out += e.index + "|" + e.sender + "|" + e.text;
    return out;
}

// Builds runs such as 150 "A"s for the long-message vectors and the length tables.
QString times(const QString &text, int count)
{
    return text.repeated(count);
}

// Vectors made by the independent codec (python-gammu, tools/gsmcodec.py).
const QByteArray kInternational
    = "059126181642000D91261832547698F000004250607080900029D3309BFC0649E1A09A0B0683B140EF750884A2CBF1A3982C058AC1602"
      "510001483E96235";
const QByteArray kNational = "05912618164200098180214365F700004250607080900004C830FB0D";
const QByteArray k62962 = "059126181642000891266912110000425060708090000178";
const QByteArray k629 = "05912618164200039126F90000425060708090000178";
const QByteArray kMTronik = "059126181642000ED0CD1655FE76A7D70000425060708090000AD3F43C0C9A87D9E437";
const QByteArray kAlphanumeric = "0591261816420004D0412100004250607080900002EF35";
const QByteArray kForeign = "059126181642000B912120550521F300004250607080900002EF35";
const QByteArray kQuotesAndBreaks
    = "059126181642000491261800004250607080900016D3701E2442A745A034FD340785372FB162DC2003";
const QByteArray kExtensions = "0591261816420004912618000042506070809000141B147E93026D281BDEA6B7F16D80A04DB906";
const QByteArray kSpecialSeptets = "05912618164200049126180000425060708090001309484432A1542C174C46C3E974C1FD3F10";
const QByteArray kUcs2Latin
    = "05912618164200049126180008425060708090001800480061006C006F002000DC006E00EF006300F600640065";
const QByteArray kUcs2Euro = "05912618164200049126180008425060708090000420AC0031";
// "A" x 150 + "B" x 20 in two parts, reference 7.
const QByteArray kLongPart1
    = "0591261816424004912618000042506070809000A005000307020182C16030180C0683C16030180C0683C16030180C0683C16030180C0683"
      "C16030180C0683C16030180C0683C16030180C0683C16030180C0683C16030180C0683C16030180C0683C16030180C0683C16030180C06"
      "83C16030180C0683C16030180C0683C16030180C0683C16030180C0683C16030180C0683C16030180C0683C1603018140A85";
const QByteArray kLongPart2 = "0591261816424004912618000042506070809000180500030702028442A15028140A8542A15028140A85";
// "Harga $5 @toko " + "x" x 150 in two parts, reference 9.
const QByteArray kDollarPart1
    = "0591261816424004912618000042506070809000A00500030902019061F9390C12D44000FA7BFD06E1F1783C1E8FC7E3F1783C1E8FC7E3"
      "F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7"
      "E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1783C1E8FC7E3F1";
const QByteArray kDollarPart2 = "059126181642400491261800004250607080900013050003090202F0783C1E8FC7E3F1783C1E";

// The text both long-part vectors carry once joined: 150 "A"s and 20 "B"s, the first part holding
// 153 characters.
const QString kLongText = times("A", 150) + times("B", 20);

// The independent codec, fed JSON requests and answering one JSON line each.
QList<QJsonObject> askGammu(const QList<QJsonObject> &requests)
{
    // The process is started with an absolute interpreter path and a script path taken from the
    // source tree at build time.
    QProcess codec;
    // Forwards the codec's stderr to the test output, so a Python traceback is visible, while
    // stdout stays readable for the answers.
    codec.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    codec.start("/usr/bin/python3", {KALAWA_SOURCE_DIR "/tools/gsmcodec.py"});
    for (const QJsonObject &request : requests)
        codec.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
    // Closing stdin signals end of input; without it the codec would keep waiting for more
    // requests, and waitForFinished would run into its timeout.
    codec.closeWriteChannel();
    // Waits at most 60 seconds. The outcome is not checked here: callers compare the number of
    // answers with the number of requests.
    codec.waitForFinished(60000);
    QList<QJsonObject> answers;
    // The output ends with a newline, so split leaves an empty last element; empty lines are
    // skipped and do not become empty answer objects.
    for (const QByteArray &line : codec.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            answers += QJsonDocument::fromJson(line).object();
    }
    return answers;
}

} // namespace

class TestSmsPdu : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs one text with the septets gsm::septetsOf yields. Extension characters come as
    // two septets, 27 and then the code. An empty list means the character is dropped.
    void septetsOfCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QList<quint8>>("septets");
        QTest::newRow("commercial at") << "@" << QList<quint8>{0};
        QTest::newRow("u grave") << "ù" << QList<quint8>{6};
        QTest::newRow("C cedilla") << "Ç" << QList<quint8>{9};
        QTest::newRow("E acute capital") << "É" << QList<quint8>{31};
        QTest::newRow("line feed") << "\n" << QList<quint8>{10};
        QTest::newRow("carriage return") << "\r" << QList<quint8>{13};
        QTest::newRow("bullet 95 hex is Delta") << QString(QChar(0x2022)) << QList<quint8>{16};
        QTest::newRow("inverted exclamation") << "¡" << QList<quint8>{64};
        QTest::newRow("a grave") << "à" << QList<quint8>{127};
        QTest::newRow("euro") << "€" << QList<quint8>{27, 101};
        QTest::newRow("caret") << "^" << QList<quint8>{27, 20};
        QTest::newRow("braces") << "{}" << QList<quint8>{27, 40, 27, 41};
        QTest::newRow("backslash") << "\\" << QList<quint8>{27, 47};
        QTest::newRow("brackets and tilde") << "[~]" << QList<quint8>{27, 60, 27, 61, 27, 62};
        QTest::newRow("pipe") << "|" << QList<quint8>{27, 64};
        // Characters with no septet are expected to vanish entirely, not to be replaced by a
        // placeholder.
        QTest::newRow("u acute dropped") << "ú" << QList<quint8>{};
        QTest::newRow("E circumflex dropped") << "Ê" << QList<quint8>{};
        QTest::newRow("Greek capital not producible") << "Δ" << QList<quint8>{};
        QTest::newRow("outside Windows-1252") << "Ā" << QList<quint8>{};
    }
    void septetsOfCharacters()
    {
        QFETCH(QString, character);
        QFETCH(QList<quint8>, septets);
        QCOMPARE(gsm::septetsOf(character), septets);
    }

    // Only Indonesian numbers are accepted: a leading 0 becomes 62, blanks are removed, and a
    // hyphen, letters or another country code make the result empty.
    void numbersAreNormalised_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused
        QTest::newRow("blanks and leading 0") << "0812 3456 789"
                                              << "628123456789";
        QTest::newRow("+62") << "+62812345"
                             << "62812345";
        QTest::newRow("international digits") << "62812345"
                                              << "62812345";
        QTest::newRow("blank inside +62") << "+62 811"
                                          << "62811";
        QTest::newRow("other country code") << "+1 555 0100"
                                            << "";
        QTest::newRow("hyphen") << "0812-345"
                                << "";
        QTest::newRow("letters") << "MKIOS"
                                 << "";
    }
    void numbersAreNormalised()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // normaliseNumber returns an optional, and refusal is std::nullopt rather than an empty
        // string.
        const std::optional<QString> number = normaliseNumber(typed);
        QCOMPARE(number.value_or(QString()), sent);
        // This second check separates refusal from an accepted empty number, which value_or alone
        // would not tell apart.
        QCOMPARE(number.has_value(), !sent.isEmpty());
    }

    // A single message holds up to 160 septets. Beyond that each part carries at most 144, so 161
    // becomes 144 + 17 and 300 becomes 144 + 144 + 12.
    void textsAreCutIntoParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("one") << "x" << QList<int>{1};
        QTest::newRow("160") << times("x", 160) << QList<int>{160};
        QTest::newRow("161") << times("x", 161) << QList<int>{144, 17};
        QTest::newRow("300") << times("x", 300) << QList<int>{144, 144, 12};
        // 159 "x"s plus CR LF still fit one 160-character part, because the pair is sent as a
        // single CR.
        QTest::newRow("CR LF counts once") << times("x", 159) + "\r\n" << QList<int>{160};
    }
    void textsAreCutIntoParts()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, lengths);
        QList<int> got;
        for (const QString &part : pduTextParts(text))
            got += int(part.size());
        QCOMPARE(got, lengths);
    }

    // Compares the whole hex PDU each build yields for a number, text and concatenation reference.
    void submitPdusAreBuilt_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reference");
        QTest::addColumn<QList<QByteArray>>("pdus");
        QTest::newRow("single part") << "6281234567"
                                     << "hello" << 5 << QList<QByteArray>{"0031000A9126183254760000AA05E8329BFD06"};
        QTest::newRow("odd digit count padded with F") << "62811"
                                                       << "A" << 5 << QList<QByteArray>{"00310005912618F10000AA0141"};
        QTest::newRow("CR LF becomes CR") << "62811"
                                          << "a\r\nb" << 5 << QList<QByteArray>{"00310005912618F10000AA03E18618"};
        QTest::newRow("escape pairs count in the length")
            << "62811"
            << "[x]" << 5 << QList<QByteArray>{"00310005912618F10000AA051B1E7EE303"};
        // Packs the expected user data with the library's own packer, so the two-part row checks
        // the header and the split rather than the packing itself.
        const auto packed
            = [](const QString &text) { return gsm::packSeptets(gsm::septetsOf(text)).toHex().toUpper(); };
        // Reference 33 only appears in the multi-part PDUs; single-part rows pass 5 and their PDUs
        // carry no header.
        QTest::newRow("two parts with header") << "62811" << times("a", 144) + times("b", 17) << 33
                                               << QList<QByteArray>{"00710005912618F10000AA98060804002102"
                                                                    "01"
                                                          + packed(times("a", 144)),
                                                      "00710005912618F10000AA19060804002102"
                                                      "02" + packed(times("b", 17))};
    }
    void submitPdusAreBuilt()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(int, reference);
        QFETCH(QList<QByteArray>, pdus);
        QCOMPARE(buildSubmitPdus(number, text, reference), pdus);
    }

    // An overlong escaped text stays one message, and the length octet wraps instead of forcing a
    // split.
    void lengthFieldsKeepTheirLowEightBits()
    {
        // 160 brackets are 320 septets: still one message, with length 320 mod 256.
        const QList<QByteArray> pdus = buildSubmitPdus("62811", times("[", 160), 1);
        QCOMPARE(pdus.size(), 1);
        // Hex characters 22 and 23 are octet 11, the user data length: 320 mod 256 = 64, written
        // 40.
        QCOMPARE(pdus.first().mid(22, 2), QByteArray("40"));
        // The length given to AT+CMGS excludes the leading SMSC octet, so it is half the hex
        // length minus one.
        QCOMPARE(cmgsLength(pdus.first()), int(pdus.first().size() / 2 - 1));
        // 38 hex digits are 19 octets, and 19 - 1 = 18.
        QCOMPARE(cmgsLength("0031000A9126183254760000AA05E8329BFD06"), 18);
    }

    // Text mode sends pieces of at most 157 characters: 158 gives 157 + 1, and 400 gives 157 + 157
    // + 86.
    void textModeIsCutInto157_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("pieces");
        // Empty input still yields one empty piece, so the caller always has something to send.
        QTest::newRow("empty is one empty piece") << 0 << QList<int>{0};
        QTest::newRow("157") << 157 << QList<int>{157};
        QTest::newRow("158") << 158 << QList<int>{157, 1};
        QTest::newRow("400") << 400 << QList<int>{157, 157, 86};
    }
    void textModeIsCutInto157()
    {
        QFETCH(int, length);
        QFETCH(QList<int>, pieces);
        QList<int> got;
        for (const QString &piece : textModePieces(times("y", length)))
            got += int(piece.size());
        QCOMPARE(got, pieces);
    }

    // Control characters other than CR and LF are removed from text-mode input; line breaks pass
    // through.
    void textModeDropsControlCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("Ctrl-Z and ESC") << "SALDO\x1a"
                                           "AT+CPWD\x1b"
                                           "x"
                                        << QStringList{"SALDOAT+CPWDx"};
        QTest::newRow("tab, NUL and BEL") << QString("a\tb") + QChar(0) + "c\x07" << QStringList{"abc"};
        QTest::newRow("line breaks kept") << "baris 1\r\nbaris 2\n" << QStringList{"baris 1\r\nbaris 2\n"};
        // Input made only of control characters becomes a single empty piece, matching the
        // empty-input case.
        QTest::newRow("only control characters") << "\x1a\x1b" << QStringList{""};
        // Removing comes before cutting: 157 "y"s plus Ctrl-Z make one piece, not a 157 piece and
        // an empty one.
        QTest::newRow("dropped before the cut") << times("y", 157) + "\x1a" << QStringList{times("y", 157)};
    }
    void textModeDropsControlCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(textModePieces(text), pieces);
    }

    // Only "*", "#", "+" and ASCII digits, with no blanks, make a valid code. Rows with quotes,
    // CR, Ctrl-Z or non-ASCII digits must be refused, since the code is placed inside a modem
    // command.
    void ussdCodesAreChecked_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("balance") << "*888#" << true;
        QTest::newRow("menu path") << "*123*1*2#" << true;
        QTest::newRow("plus and digits") << "+62811" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks around") << " *123# " << false;
        QTest::newRow("blank inside") << "*123 #" << false;
        QTest::newRow("injection") << "*123#\";+CPWD=\"SC\",\"1234\",\"0000" << false;
        QTest::newRow("line break") << "*123#\rAT+CMGD=1" << false;
        QTest::newRow("letters") << "*ABC#" << false;
        QTest::newRow("Ctrl-Z") << "*123#\x1a" << false;
        QTest::newRow("Arabic-Indic digit") << QString("*") + QChar(0x0661) + "#" << false;
    }
    void ussdCodesAreChecked()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isUssdCode(code), valid);
    }

    // Each expected entry is "index|sender|text" after decoding a whole listing. International
    // senders starting with 62 come back as 0-prefixed national numbers, and other countries keep
    // their digits.
    void listingsAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("entries"); // index|sender|text
        // An answer holding only OK yields no entries.
        QTest::newRow("no messages") << QByteArray("\r\nOK\r\n") << QStringList{};
        QTest::newRow("senders") << listing({{1, kInternational}, {2, kNational}, {3, k62962}, {4, k629}, {5, kMTronik},
            {6, kAlphanumeric}, {7, kForeign}})
                                 << QStringList{"1|081234567890|Saldo Rp 5.000, ok! (trx#12) 100% @ 10:15",
                                        "2|081234567|Halo", "3|62962|x", "4|62962|x", "5|M-Tronik|Sisa saldo",
                                        "6|0412|ok", "7|12025550123|ok"};
        QTest::newRow("quotes removed, breaks and backslash as blanks")
            << listing({{12, kQuotesAndBreaks}}) << QStringList{"12|081|Say hi its a b c d"};
        QTest::newRow("extension characters") << listing({{1, kExtensions}}) << QStringList{"1|081|{x} ^[~]| €5"};
        QTest::newRow("septets read in their own way")
            << listing({{1, kSpecialSeptets}}) << QStringList{"1|081|çÆ_ÕÍÃÐÐÐÐÐÐÐÐN¨na_"};
        QTest::newRow("UCS2 below 0100") << listing({{1, kUcs2Latin}}) << QStringList{"1|081|Halo Ünïcöde"};
        QTest::newRow("UCS2 keeps the low eight bits") << listing({{1, kUcs2Euro}}) << QStringList{"1|081|¬1"};
        // When parts join, the entry of the first listed part carries the whole text and every
        // other part's entry keeps its index and sender with an empty text.
        QTest::newRow("two parts in order")
            << listing({{4, kLongPart1}, {5, kLongPart2}}) << QStringList{"4|081|" + kLongText, "5|081|"};
        QTest::newRow("two parts, second listed first")
            << listing({{4, kLongPart2}, {5, kLongPart1}}) << QStringList{"4|081|" + kLongText, "5|081|"};
        // The two long messages use references 7 and 9, so a part of one is never joined to the
        // other; the lone second part of the reference-9 message stays separate with its own 12
        // "x"s.
        QTest::newRow("parts of two messages are not mixed")
            << listing({{1, kLongPart1}, {2, kDollarPart2}, {3, kLongPart2}})
            << QStringList{"1|081|" + kLongText, "2|081|" + times("x", 12), "3|081|"};
        // Per the row name, the characters from septets 0 to 4 of the first part are cut, so the
        // joined text starts at "toko" and holds 138 "x"s after it.
        QTest::newRow("characters of septets 0 to 4 cut a part's text")
            << listing({{1, kDollarPart1}, {2, kDollarPart2}})
            << QStringList{"1|081|toko " + times("x", 138), "2|081|" + times("x", 12)};
        // A first part with nothing after it and no later plain message is held back: the listing
        // yields no entries at all, even for the plain message before it.
        QTest::newRow("lone part listed last is held") << listing({{1, kNational}, {2, kLongPart1}}) << QStringList{};
        // A plain message after a lone first part releases it. The part is returned alone with its
        // own 153 characters, 150 "A"s and "BBB".
        QTest::newRow("lone part before a plain message") << listing(
            {{1, kLongPart1}, {2, kNational}}) << QStringList{"1|081|" + times("A", 150) + "BBB", "2|081234567|Halo"};
        QTest::newRow("lone part compared with a later UCS2 message") << listing(
            {{1, kLongPart1}, {2, kUcs2Euro}}) << QStringList{"1|081|" + times("A", 150) + "BBB", "2|081|¬1"};
        // A UCS2 message listed before the lone part does not release it, unlike the 7-bit case
        // above.
        QTest::newRow("UCS2 message after a lone part keeps it held")
            << listing({{1, kUcs2Euro}, {2, kLongPart1}}) << QStringList{};
    }
    void listingsAreDecoded()
    {
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, entries);
        QCOMPARE(summary(decodeSmsList(listing)), entries);
    }

    // Malformed listings must not make the decoder read past its input. Headers without an index
    // give no entry, and a header whose PDU is missing or short gives an entry with only the
    // index.
    void oddListingsStayInsideTheirInput_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("header without index")
            << QByteArray("\r\n+CMGL: ,1,,5\r\n" + kNational + "\r\nOK\r\n") << QStringList{};
        QTest::newRow("header without fields")
            << QByteArray("\r\n+CMGL:\r\n" + kNational + "\r\nOK\r\n") << QStringList{};
        QTest::newRow("+CMT indication header")
            << QByteArray("\r\n+CMT: ,24\r\n" + kNational + "\r\n") << QStringList{};
        QTest::newRow("+CMT with index") << QByteArray("\r\n+CMT: 9,24\r\n" + kNational + "\r\n")
                                         << QStringList{"9|081234567|Halo"};
        // The second header is followed by a line that is no PDU: its entry keeps only the index.
        QTest::newRow("PDU line with a plus")
            << QByteArray("\r\n+CMGL: 1,1,,5\r\n+CMGL: 2,1,,5\r\nOK\r\n") << QStringList{"2||"};
        QTest::newRow("PDU cut before its user data")
            << QByteArray("\r\n+CMGL: 3,1,,5\r\n0591261816\r\nOK\r\n") << QStringList{"3||"};
        // This is kNational with only the user data length raised by two. The missing characters
        // are expected as "@", the character of septet 0.
        QTest::newRow("user data filled to its length")
            << QByteArray("\r\n+CMGL: 3,1,,5\r\n05912618164200098180214365F700004250607080900006C830FB0D\r\nOK\r\n")
            << QStringList{"3|081234567|Halo@@"};
        // This is kNational with its hex letters in lower case and nothing else changed, so every
        // difference from "081234567|Halo" comes from the case alone.
        QTest::newRow("lower-case hex reads as zero")
            << QByteArray("\r\n+CMGL: 3,1,,5\r\n05912618164200098180214365f700004250607080900004c830fb0d\r\nOK\r\n")
            << QStringList{"3|081234567f|@¨@@"};
        QTest::newRow("header at the very end") << QByteArray("\r\n+CMGL: 3,1,,5") << QStringList{};
        // The header is followed by 2 + 508 + 4 = 514 hex characters of length-like FF fields with
        // no data behind them. Only the index may come out.
        QTest::newRow("maximal lengths, nothing behind")
            << QByteArray("\r\n+CMGL: 3,1,,5\r\nFF" + QByteArray(508, 'F') + "00FF") << QStringList{"3||"};
    }
    void oddListingsStayInsideTheirInput()
    {
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, entries);
        QCOMPARE(summary(decodeSmsList(listing)), entries);
    }

    // decodeDeliverPdu takes the header line and the PDU line separately and reports through its
    // bool argument whether the 7-bit message carries a concatenation header.
    void concatenationHeaderFillsUandK()
    {
        bool concatenated = false;
        // The k field receives the reference of the concatenation header, 7 for this vector.
        const ReceivedSms part = decodeDeliverPdu("\n+CMGL: 3,1,,40", "\n" + kLongPart1, concatenated);
        QVERIFY(concatenated);
        QCOMPARE(part.index, QString("3"));
        QCOMPARE(part.k, 7);
        // 05 00 03 07 02 01 and a fill bit, read as septets from the last one back.
        QCOMPARE(part.u, (QList<int>{0, 32, 32, 56, 12, 0, 5}));
        QCOMPARE(part.text, times("A", 150) + "BBB");

        // UCS2 leaves the flag as the last 7-bit message set it.
        decodeDeliverPdu("\n+CMGL: 4,1,,20", "\n" + kUcs2Euro, concatenated);
        // The flag still holds true from the previous call, because a UCS2 message does not set
        // it.
        QVERIFY(concatenated);
        decodeDeliverPdu("\n+CMGL: 5,1,,20", "\n" + kNational, concatenated);
        // A plain 7-bit message without a header clears the flag.
        QVERIFY(!concatenated);
    }

    // Part numbers that map past the last of the 11 slots are joined after the parts already
    // placed instead of being dropped.
    void partsBeyondTheLastSlotAreAppended()
    {
        // Part 14 falls into slot 11: past the last of the 11 slots, so it goes after them.
        QByteArray part14 = kLongPart2;
        // Only the part number in the concatenation header changes, from 02 to 0E (14), and the
        // rest of kLongPart2 stays as it is.
        part14.replace("0500030702028442", "05000307020E8442");
        bool concatenated = false;
        // Checks the first two values of u for the renumbered part.
        QCOMPARE(decodeDeliverPdu("\n+CMGL: 2,1,,20", "\n" + part14, concatenated).u.mid(0, 2), (QList<int>{3, 64}));
        // The part is listed before part 1, yet its 17 "B"s end up after part 1's text in the
        // first entry.
        QCOMPARE(summary(decodeSmsList(listing({{1, part14}, {2, kLongPart1}}))),
            (QStringList{"1|081|" + times("A", 150) + "BBB" + times("B", 17), "2|081|"}));
    }

    // Eight parts exceed the vectors on file, so the codec generates them.
    void partsAboveSevenShareSlots()
    {
        // Eight parts of 153 characters, each of its own letter. With a total
        // of 8 the slots shift: part 4 lands on part 3's slot and part 8 on
        // part 7's, so the later listed of each pair is what remains.
        QString text;
        for (int part = 0; part < 8; ++part)
            text += QString(part < 7 ? 153 : 20, QChar(u'a' + part));
        const QList<QJsonObject> answers
            = askGammu({QJsonObject{{"op", "deliver"}, {"sender", "+62811"}, {"text", text}, {"reference", 5}}});
        // If the codec gave no answer, value(0) returns an empty object and the size check below
        // fails instead of reading out of range.
        const QJsonArray pdus = answers.value(0)["pdus"].toArray();
        QCOMPARE(pdus.size(), 8);
        QList<Message> messages;
        for (int i = 0; i < pdus.size(); ++i)
            messages += Message{i + 1, pdus[i].toString().toLatin1()};
        const QList<ReceivedSms> entries = decodeSmsList(listing(messages));
        QCOMPARE(entries.size(), 8);
        // The letters "c" and "g" are missing: parts 3 and 7 were overwritten by parts 4 and 8
        // sharing their slots.
        QCOMPARE(entries[0].text,
            times("a", 153) + times("b", 153) + times("d", 153) + times("e", 153) + times("f", 153) + times("h", 20));
    }

    // Builds SUBMIT PDUs here and lets the independent codec decode them. The decoded field shows
    // what the receiver reads, for example CR LF turned into CR and "ú", "Ê" dropped.
    void builtPdusDecodeWithTheIndependentCodec_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded"); // what the receiver reads
        QTest::newRow("command") << "0812 3456 789"
                                 << "TRX.08123456789.10.1234"
                                 << "TRX.08123456789.10.1234";
        QTest::newRow("odd digits") << "+62811"
                                    << "Halo"
                                    << "Halo";
        QTest::newRow("160") << "62811" << times("0123456789", 16) << times("0123456789", 16);
        QTest::newRow("161") << "62811" << times("z", 161) << times("z", 161);
        QTest::newRow("escapes in a long text") << "62811"
                                                << "[ok] " + times("z", 300) << "[ok] " + times("z", 300);
        QTest::newRow("alphabet") << "62811"
                                  << "@£$¥èéùìòÇØøÅåÆæßÉ !#¤%&()*+,-./:;<=>?¡ÄÖÑÜ§¿äöñüà{}^\\[~]|€"
                                  << "@£$¥èéùìòÇØøÅåÆæßÉ !#¤%&()*+,-./:;<=>?¡ÄÖÑÜ§¿äöñüà{}^\\[~]|€";
        QTest::newRow("line breaks") << "62811"
                                     << "a\r\nb\nc"
                                     << "a\rb\nc";
        QTest::newRow("dropped and mapped") << "62811" << QString("aúbÊc") + QChar(0x2022) << "abcΔ";
    }
    void builtPdusDecodeWithTheIndependentCodec()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        // value() throws on refusal, so every number in the table has to be one normaliseNumber
        // accepts.
        const QString destination = normaliseNumber(number).value();
        const QList<QByteArray> pdus = buildSubmitPdus(destination, text, 33);
        QList<QJsonObject> requests;
        for (const QByteArray &pdu : pdus)
            requests += QJsonObject{{"op", "decode"}, {"pdu", QString::fromLatin1(pdu)}};
        const QList<QJsonObject> answers = askGammu(requests);
        // One answer per PDU; fewer answers mean the codec failed or timed out.
        QCOMPARE(answers.size(), pdus.size());
        QString joined;
        for (int i = 0; i < answers.size(); ++i) {
            const QJsonObject &a = answers[i];
            QVERIFY2(!a.contains("error"), qPrintable(a["error"].toString()));
            QCOMPARE(a["type"].toString(), QString("Submit"));
            QCOMPARE(a["number"].toString(), "+" + destination);
            QCOMPARE(a["coding"].toString(), QString("Default_No_Compression"));
            QCOMPARE(a["validity"].toString(), QString("4D"));
            // The codec's count of octets after the SMSC must equal the AT+CMGS length cmgsLength
            // gives, or the modem would wait for the wrong number of octets.
            QCOMPARE(a["octets_after_smsc"].toInt(), cmgsLength(pdus[i]));
            // Only messages with more than one part carry a concatenation header; its reference,
            // total and part number are checked against the build.
            if (pdus.size() == 1) {
                QCOMPARE(a["udh_type"].toString(), QString("NoUDH"));
            } else {
                QCOMPARE(a["udh_type"].toString(), QString("ConcatenatedMessages16bit"));
                QCOMPARE(a["reference"].toInt(), 33);
                QCOMPARE(a["total"].toInt(), pdus.size());
                QCOMPARE(a["part"].toInt(), i + 1);
            }
            joined += a["text"].toString();
        }
        QCOMPARE(joined, decoded);
    }

    // The codec makes deliver PDUs that the code under test must read back. Rows with reversed set
    // list the parts last to first, to check that joining does not depend on listing order.
    void deliveredPdusDecodeWithOurCodec_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("coding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("expectedSender");
        QTest::newRow("7-bit international") << "+6281234567"
                                             << "7bit"
                                             << "Sisa saldo Rp 1.000.000, terima kasih" << false << "081234567";
        QTest::newRow("7-bit national") << "081234567"
                                        << "7bit"
                                        << "Transaksi GAGAL: saldo kurang" << false << "081234567";
        QTest::newRow("alphanumeric M-Tronik") << "M-Tronik"
                                               << "7bit"
                                               << "Info: promo hari ini" << false << "M-Tronik";
        QTest::newRow("UCS2") << "+6281234567"
                              << "ucs2"
                              << "Saldo Ü Ö ä, ok" << false << "081234567";
        QTest::newRow("two parts") << "+6281234567"
                                   << "7bit" << times("Isi ulang sukses. ", 12) << false << "081234567";
        QTest::newRow("two parts, second first") << "+6281234567"
                                                 << "7bit" << times("Isi ulang sukses. ", 12) << true << "081234567";
        QTest::newRow("seven parts, reversed") << "+6281234567"
                                               << "7bit" << times("0123456789", 100) << true << "081234567";
    }
    void deliveredPdusDecodeWithOurCodec()
    {
        QFETCH(QString, sender);
        QFETCH(QString, coding);
        QFETCH(QString, text);
        QFETCH(bool, reversed);
        QFETCH(QString, expectedSender);
        const QList<QJsonObject> answers = askGammu({QJsonObject{
            {"op", "deliver"}, {"sender", sender}, {"text", text}, {"coding", coding}, {"reference", 42}}});
        QCOMPARE(answers.size(), 1);
        QList<Message> messages;
        const QJsonArray pdus = answers.first()["pdus"].toArray();
        for (int i = 0; i < pdus.size(); ++i)
            messages += Message{10 + i, pdus[reversed ? pdus.size() - 1 - i : i].toString().toLatin1()};
        // The entry with the lowest index carries the whole text, whichever part it holds, and the
        // other indexes follow with empty texts.
        QStringList expected{"10|" + expectedSender + "|" + text};
        for (int i = 1; i < pdus.size(); ++i)
            expected += QString::number(10 + i) + "|" + expectedSender + "|";
        QCOMPARE(summary(decodeSmsList(listing(messages))), expected);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSmsPdu)
#include "tst_smspdu.moc"
