#pragma once

#include <QByteArray>
#include <QString>

// What the dispatch worker asks of the modem, each as a sequence of AT
// exchanges. All block the calling thread (the worker's) for up to the
// exchanges' timeouts; none of them may run on the user-interface thread.
namespace kalawa {

class ModemPort;

// Modem types as typed into ctipe, compared exactly.
bool sendsInTextMode(const QString &modemType); // "CDMAWAVECOM"
bool listsRepliesWhileWaiting(const QString &modemType); // "WAVECOM", "SIEMENS"

// The trace file of a port: "debug" + the port text made safe for a file
// name + ".txt", in the data folder ("3" gives debug3.txt).
QString portTraceFile(const QString &port);

// SIM toolkit profile and activation, PDU mode, new-message indications kept
// in the modem, USSD result codes, echo off. The answers are not examined.
void sendStartSequence(ModemPort &modem);

// One text to one number: PDU mode with the 7-bit alphabet (long texts as a
// concatenated message), or text mode for "CDMAWAVECOM". True when the modem
// confirmed the last message with OK. A number that is not all digits after
// normalisation sends nothing. A failure of the port is written to the port's
// trace file and gives false.
bool sendSms(
    ModemPort &modem, const QString &number, const QString &text, const QString &modemType, const QString &port);

// A USSD code goes inside a quoted AT command, so only digits, *, # and + are
// let through (no blanks either): anything else could end the quotes and
// smuggle further commands to the modem.
bool isUssdCode(const QString &code);
// The message for a code that isUssdCode refuses.
QString ussdCodeRule();

// The network's answer to a USSD code, on one line without quotes. A code that
// isUssdCode refuses sends nothing: the refusal goes to the port's trace file
// and the answer is empty.
QString sendUssd(ModemPort &modem, const QString &code, const QString &port);

// When a listing carries a SIM toolkit indication (+STIN: n), asks the modem
// for that indication's information.
void stkGetInfo(ModemPort &modem, const QByteArray &listing);

// The numbers the SIM holds as its own (AT+CNUM); many SIMs hold none.
QByteArray subscriberNumbers(ModemPort &modem);

// Every message stored in the modem (PDU mode), and the deletion of one.
QByteArray listMessages(ModemPort &modem);
void deleteMessage(ModemPort &modem, const QString &index);

} // namespace kalawa
