#pragma once

#include "shop/commands.h"

#include <QList>
#include <QString>

#include <optional>

// Which sent command an SMS of the credit service answers. The service's
// replies come back in their own time: a slow one may arrive while the next
// command waits, or after its own wait has ended, so a reply is given to the
// command it names, not to whichever command happens to be waiting.
namespace kalawa {

// What a command names, as a reply may quote it back.
struct CommandFacts
{
    // The outlet's MSISDN (a sales order) or the canvaser's or agent's id.
    QString destination;
    // Each line's quantity and product (a sales order), or the amount alone
    // with no product (a deposit), as the command writes them.
    QList<OrderLine> amounts;
};

// A command this modem sent, oldest first in the lists below.
struct SentFacts
{
    CommandFacts facts;
    bool answered = false; // its reply is stored already
};

// The index of the command the reply answers, nullopt when it answers none.
// sent holds the modem's commands of the last day, oldest first, answered
// ones too; inHand, when a reply wait is running, the index of the command
// waited for (also in sent, the newest).
//
// A command is named when the reply holds its destination (an MSISDN in
// either 08… or 628… form, an id as a word of its own, whatever its case) and
// its amount (every line's quantity and product code, or the deposit's
// amount, written with or without thousands separators). The reply goes to
// the newest command still unanswered that it names fully; else, when it
// names the destination of unanswered commands but no amount of theirs, to
// the newest of them. A reply that names a command already answered answers
// none; so does one that names any other MSISDN, unless the command in hand
// has no destination (the chip's balance asked by SMS, whose answer may hold
// the chip's own number). A reply that names no destination answers the
// sales command whose quantities and products it names (a deposit's amount
// alone is too common a number to tell), else the command in hand (the
// service's replies that carry neither), else none.
std::optional<int> matchReply(const QString &reply, const QList<SentFacts> &sent, std::optional<int> inHand);

} // namespace kalawa
