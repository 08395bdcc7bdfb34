#include "replymatch.h"

#include <QRegularExpression>
#include <QSet>

namespace kalawa {

namespace {

// An MSISDN as 628…, from 08…, 628… or +628…; empty for anything else.
// A command's destination may also be stored without its 0 (8…).
QString canonicalMsisdn(QString number, bool bareAllowed)
{
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return QString();
    if (number.startsWith(QLatin1String("08")))
        number.replace(0, 1, QStringLiteral("62"));
    else if (bareAllowed && number.startsWith(QLatin1Char('8')))
        number.prepend(QStringLiteral("62"));
    return number.startsWith(QLatin1String("628")) && number.size() >= 10 ? number : QString();
}

// A number written with decimals: the whole part without leading zeros and the
// decimals without trailing ones ("1500000", "2.5").
QString canonicalNumber(QString whole, QString decimals)
{
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return decimals.isEmpty() ? whole : whole + QLatin1Char('.') + decimals;
}

// One reading of a written number: group separators between groups of three
// digits, at most one decimal mark. Empty when it does not read that way.
QString readNumber(const QString &text, QChar group, QChar decimal)
{
    const QStringList halves = text.split(decimal);
    if (halves.size() > 2 || halves.first().isEmpty())
        return QString();
    const QString decimals = halves.value(1);
    if (decimals.contains(group))
        return QString();
    const QStringList groups = halves.first().split(group);
    for (int i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return QString();
    }
    if (groups.first().isEmpty())
        return QString();
    return canonicalNumber(groups.join(QString()), decimals);
}

// What a reply says, read once for every command it is held against.
struct ReadReply
{
    QString lowered; // the text in lower case, for the words
    QSet<QString> msisdns; // every MSISDN it holds (628…)
    QSet<QString> numbers; // every number it writes, each way it may be read

    explicit ReadReply(const QString &reply)
        : lowered(reply.toLower())
    {
        static const QRegularExpression digitRun(QStringLiteral("\\+?\\d+"));
        for (const QRegularExpressionMatch &m : digitRun.globalMatch(reply)) {
            const QString msisdn = canonicalMsisdn(m.captured(), false);
            if (!msisdn.isEmpty())
                msisdns.insert(msisdn);
        }
        // A number stands on its own or after "Rp"; digits inside a word (a
        // product code such as S10) are not one.
        static const QRegularExpression number(QStringLiteral("(?<![\\p{L}\\d.,])(?:Rp\\.?\\s?)?(\\d[\\d.,]*)"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpressionMatch &m : number.globalMatch(reply)) {
            QString written = m.captured(1);
            while (written.endsWith(QLatin1Char('.')) || written.endsWith(QLatin1Char(',')))
                written.chop(1);
            for (const QString &read : {readNumber(written, QLatin1Char('.'), QLatin1Char(',')),
                     readNumber(written, QLatin1Char(','), QLatin1Char('.'))}) {
                if (!read.isEmpty())
                    numbers.insert(read);
            }
        }
    }

    // The word (an id, a product code) stands in the reply on its own, whatever its case.
    bool namesWord(const QString &word) const
    {
        const QString lowerWord = word.trimmed().toLower();
        if (lowerWord.isEmpty())
            return false;
        for (qsizetype at = lowered.indexOf(lowerWord); at >= 0; at = lowered.indexOf(lowerWord, at + 1)) {
            const qsizetype end = at + lowerWord.size();
            const bool openBefore = at == 0 || !lowered.at(at - 1).isLetterOrNumber();
            const bool openAfter = end == lowered.size() || !lowered.at(end).isLetterOrNumber();
            if (openBefore && openAfter)
                return true;
        }
        return false;
    }

    bool namesDestination(const QString &destination) const
    {
        const QString msisdn = canonicalMsisdn(destination.trimmed(), true);
        return msisdn.isEmpty() ? namesWord(destination) : msisdns.contains(msisdn);
    }

    // Every line's quantity (written as the command writes it) and product.
    bool namesAmount(const QList<OrderLine> &amounts) const
    {
        if (amounts.isEmpty())
            return false;
        for (const OrderLine &line : amounts) {
            const QString quantity = readNumber(line.quantity.trimmed(), QLatin1Char('.'), QLatin1Char(','));
            if (quantity.isEmpty() || !numbers.contains(quantity))
                return false;
            if (!line.product.isEmpty() && !namesWord(line.product))
                return false;
        }
        return true;
    }
};

// A deposit's amount alone is too common a number (a balance, a price) to
// tell its command without the id; a quantity with its product code is not.
bool hasProduct(const QList<OrderLine> &amounts)
{
    return std::any_of(amounts.begin(), amounts.end(), [](const OrderLine &line) { return !line.product.isEmpty(); });
}

} // namespace

std::optional<int> matchReply(const QString &reply, const QList<SentFacts> &sent, std::optional<int> inHand)
{
    const ReadReply read(reply);
    std::optional<int> fullyNamed, destinationNamed, amountNamed;
    bool namesAnswered = false;
    bool namesAnyDestination = !read.msisdns.isEmpty();
    for (int i = 0; i < sent.size(); ++i) {
        const CommandFacts &facts = sent.at(i).facts;
        const bool destination = !facts.destination.trimmed().isEmpty() && read.namesDestination(facts.destination);
        const bool amount = read.namesAmount(facts.amounts);
        namesAnyDestination = namesAnyDestination || destination;
        if (sent.at(i).answered) {
            namesAnswered = namesAnswered || (destination && amount);
            continue;
        }
        // The list runs oldest first: the last one seen is the newest.
        if (destination && amount)
            fullyNamed = i;
        else if (destination)
            destinationNamed = i;
        else if (amount && hasProduct(facts.amounts))
            amountNamed = i;
    }
    if (fullyNamed)
        return fullyNamed;
    if (namesAnswered)
        return std::nullopt;
    if (destinationNamed)
        return destinationNamed;
    // A command in hand that has no destination (the chip's balance asked by
    // SMS) takes its answer, which may well hold the chip's own number.
    const bool inHandNamesNone = inHand && sent.at(*inHand).facts.destination.trimmed().isEmpty();
    if (namesAnyDestination && !inHandNamesNone)
        return std::nullopt;
    if (amountNamed)
        return amountNamed;
    return inHand;
}

} // namespace kalawa
