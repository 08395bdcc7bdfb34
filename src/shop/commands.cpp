/*
 * Builds the dotted text commands for orders, deposits, outlets and balances, with fields joined
 * by '.' and the PIN last, and hides PINs in them. maskPins swaps that last field for
 * kPinPlaceholder and withPin swaps it back. maskPinsInText stars PINs found in free text, and
 * withMaskedCommands applies maskPins to one column of a result set.
 */
#include "commands.h"

#include "db/resultset.h"

#include <QMap>
#include <QStringList>

namespace kalawa {

QString salesOrderCommand(
    const QString &formatorder, const QString &msisdn, const QList<OrderLine> &lines, const QString &pin)
{
    if (lines.isEmpty())
        return QString();
    QStringList items;
    for (const OrderLine &line : lines)
        items << line.quantity + QLatin1Char('.') + line.product;
    // Order lines go in as quantity.product, separated by commas. Keyword "X", number "N",
    // quantity "2" of "A", quantity "1" of "B" and PIN "P" give "X.N.2.A,1.B.P".
    return QStringList{formatorder, msisdn, items.join(QLatin1Char(',')), pin}.join(QLatin1Char('.'));
}

QString depositCommand(const QString &keyword, const QString &id, double amount, const QString &pin)
{
    return QStringList{keyword, id, displayText(amount), pin}.join(QLatin1Char('.'));
}

QString createOutletCommand(const QString &formatcreaters, const QString &msisdn, const QString &name,
    const QString &sdName, const QString &pin)
{
    return QStringList{formatcreaters, msisdn, name, sdName, pin}.join(QLatin1Char('.'));
}

QString outletAddressCommand(
    const QString &msisdn, const QString &name, const QString &address, const QString &district, const QString &regency)
{
    return QStringList{QStringLiteral("PROFILERS"), msisdn, name, address, district, regency}.join(QLatin1Char('.'));
}

QString balanceCommand(const QString &keyword, const QString &pin)
{
    return QStringList{keyword, pin}.join(QLatin1Char('.'));
}

QString maskPins(const QString &command, const QStringList &pins)
{
    const qsizetype dot = command.lastIndexOf(QLatin1Char('.'));
    // The command is returned unchanged when it has no dot or its last field is empty or not in
    // pins. "K.P" with pins {"P"} becomes "K." followed by the placeholder.
    if (dot < 0)
        return command;
    const QString last = command.mid(dot + 1);
    if (last.isEmpty() || !pins.contains(last))
        return command;
    return command.left(dot + 1) + kPinPlaceholder;
}

QString withPin(const QString &command, const QString &pin)
{
    const qsizetype dot = command.lastIndexOf(QLatin1Char('.'));
    // Only a last field equal to the placeholder is replaced, so withPin undoes maskPins and
    // leaves other commands as they are.
    if (dot < 0 || QStringView(command).mid(dot + 1) != kPinPlaceholder)
        return command;
    return command.left(dot + 1) + pin;
}

QString maskPinsInText(const QString &text, const QStringList &pins)
{
    const auto isWordChar = [&](qsizetype at) { return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber(); };
    QMap<qsizetype, qsizetype> found; // where a PIN starts, its length
    for (const QString &pin : pins) {
        if (pin.isEmpty())
            continue;
        const QString field = QLatin1Char('.') + pin;
        // Searching again from at + 1 also finds overlapping matches.
        for (qsizetype at = text.indexOf(field); at >= 0; at = text.indexOf(field, at + 1)) {
            const qsizetype after = at + field.size();
            // A field of a dotted command, and its last one: a quantity or an amount stays.
            const bool inCommand = isWordChar(at - 1);
            // ".P" is masked in "BAL.P ok", with a word before it and none after, but not in
            // "X.P.5", where a dotted word follows.
            const bool lastField
                = !isWordChar(after) && !(after < text.size() && text.at(after) == u'.' && isWordChar(after + 1));
            if (inCommand && lastField)
                found.insert(at + 1, pin.size());
        }
    }
    QString masked;
    qsizetype done = 0;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // found is ordered by start, so the text is copied in order, and each PIN becomes four
        // stars whatever its length.
        masked += text.mid(done, it.key() - done) + QStringLiteral("****");
        done = it.key() + it.value();
    }
    return masked + text.mid(done);
}

ResultSet withMaskedCommands(ResultSet rows, const QString &column, const QString &pin)
{
    rows.convertColumn(int(rows.columns().indexOf(column)),
        [&](const QVariant &command) { return QVariant(maskPins(command.toString(), {pin})); });
    return rows;
}

} // namespace kalawa
