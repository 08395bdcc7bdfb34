#pragma once

#include "db/resultset.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// One answer of the chip's operator to a balance check, as the gateway that
// asked got it.
struct ChipBalance
{
    QDateTime at;
    QString workstation; // the modem's workstation id
    QString port; // the modem's port text (cport2 or --port)
    QString chip; // the chip's own number as the SIM holds it ("0812..."); empty when it holds none
    QString text; // the answer's text
    std::optional<double> amount; // read from the answer; none when it names no amount
};

// Sends per check of the balance beside its schedule.
constexpr int kSendsPerBalanceCheck = 50;

// The balance code of the Setting tab: a USSD code starts with * or #
// (*776#); anything else is an SMS keyword.
bool isUssdBalanceCode(const QString &code);
// Why the code cannot be used, for the Setting tab; empty when it can.
QString balanceCodeRefusal(const QString &code);

// The text of a USSD answer (+CUSD: 0,"text",15 with its quotes and line
// ends already removed); empty when the network gave no text.
QString ussdAnswerText(const QString &answer);

// The amount an answer names: the number after "Rp" (or "IDR"), else the
// first number after "saldo" or "sisa". Dots group thousands and a comma
// marks decimals, as written in Indonesia ("Rp 1.250.000", "Rp10.000,50").
std::optional<double> balanceAmount(const QString &text);

// The chip's number as AT+CNUM gives it, written as at home ("+62812..." ->
// "0812..."); empty when the answer holds no number.
QString chipNumber(const QByteArray &cnumAnswer);

// Below a threshold above 0, the amount read is a warning.
bool isLowBalance(const ChipBalance &balance, double threshold);
// For the status bar and the gateway's output: "Saldo chip 0812... tinggal
// Rp 450.000" below the threshold, otherwise "Saldo chip 0812...: Rp 1.250.000"
// (or the answer itself when it names no amount). The port stands for a chip
// whose number is unknown.
QString chipBalanceNote(const ChipBalance &balance, double threshold);

// Every method throws DbError when its statement fails.
void storeChipBalance(Connection &connection, const ChipBalance &balance);
// The last answer stored for every modem (workstation and port), with the warning
// where it is below the threshold: Modem, Port, Workstation, Waktu, Saldo,
// Pesan, Keterangan.
ResultSet latestChipBalances(Connection &connection, double threshold);
// The last answer stored of each day and modem in the range, newest day first:
// Tanggal, Modem, Waktu, Saldo, Pesan.
ResultSet dayChipBalances(Connection &connection, const QDate &from, const QDate &to);

} // namespace kalawa
