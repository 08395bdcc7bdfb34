#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// SMS in PDU form (GSM 03.40) as this program writes and reads it. Pure
// functions over text: no modem, no database, safe from any thread.
namespace kalawa {

// ---- Sending ----

// The destination as the modem gets it: blanks removed, a leading 0 replaced
// by 62, every "+62" by 62. Nothing when a character other than a digit remains.
std::optional<QString> normaliseNumber(const QString &number);

// The texts of the SMS-SUBMIT parts for a text: CR LF becomes CR; no part for
// an empty text, one part up to 160 characters, pieces of 144 characters beyond.
QStringList pduTextParts(const QString &text);

// One SMS-SUBMIT as upper-case hexadecimal, starting with the empty SMSC field
// "00". total 0 builds a message without header; otherwise the header carries
// the 16-bit concatenation reference (high octet 0, low octet reference), the
// total and this part's number.
QByteArray submitPdu(const QString &number, const QString &partText, int reference = 0, int total = 0, int part = 0);

// All PDUs of one text, every part with the same reference.
QList<QByteArray> buildSubmitPdus(const QString &number, const QString &text, int reference);

// The length that AT+CMGS announces: octets of the PDU after the SMSC field.
int cmgsLength(const QByteArray &pdu);

// Text-mode pieces (CDMA modems): 157 characters each; an empty text is one
// empty piece. Control characters other than CR and LF are dropped first.
QStringList textModePieces(const QString &text);

// ---- Receiving ----

struct ReceivedSms
{
    QString index; // memory index in the modem, decimal digits
    QString sender; // normalised: national numbers as 08..., some names spelled out
    QString text; // cleaned; empty for a part joined into an earlier entry
    QList<int> u; // septets of a 7-bit concatenation header, last septet first
    int k = 0; // values of u that count; 0 once joined into another entry
};

// Decodes one message of a listing: the header line (+CMGL: index,...) and
// the PDU line that follows it (beginning with the LF of the line break).
// concatenated is set or cleared by 7-bit messages only (their user data
// starts with an 8-bit-reference concatenation header). A PDU that ends
// before its user data keeps its index and gets no sender and no text.
ReceivedSms decodeDeliverPdu(const QByteArray &header, const QByteArray &pduLine, bool &concatenated);

// Every message of an AT+CMGL=4 answer in listing order, the parts of a
// concatenated message joined into the first of them that is listed. Empty
// when the last 7-bit message carries a concatenation header and no part had
// a later entry to be compared with (a lone part listed last): everything
// then stays in the modem until the listing that brings its companions.
QList<ReceivedSms> decodeSmsList(const QByteArray &listing);

} // namespace kalawa
