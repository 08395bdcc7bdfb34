/*
 * Holds the names and shared helpers of the three order tables: the table and party column names,
 * the settlement test, the user messages, nota validation and numbering, the nota lock and the
 * guard row. nextNota takes the next number from the longest numeric notas. It reads the indexed
 * notalen column where the table has one, and falls back to LENGTH(nota) otherwise. hideStoredPins
 * rewrites the stored commands of all three tables.
 */
#include "ordertable.h"

#include "base/helpers.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "ledger/notaguard.h"
#include "shop/commands.h"

#include <QRegularExpression>

namespace kalawa {

namespace {

// Numbering never looks below this width, and a table with no usable nota starts at 0001.
constexpr int kMinimumNotaWidth = 4;
// What numbering takes for a number: digits alone, as a typed nota must be.
const QString kNumberPattern = QStringLiteral("^[0-9]+$");

} // namespace

void hideStoredPins(Connection &connection)
{
    for (const OrderTable table : {OrderTable::Sales, OrderTable::CanvaserDeposit, OrderTable::AgentDeposit}) {
        // Everything up to and including the last '.' is kept, and the placeholder replaces the
        // text after it. This happens only when that text equals, byte for byte, a non-empty pin
        // or pinagen of some setting row. For example, with pin 4321, "A.12.4321" becomes "A.12."
        // followed by the placeholder.
        connection.exec("UPDATE " + tableName(table)
            + " SET "
              "formatsms=CONCAT(LEFT(formatsms,CHAR_LENGTH(formatsms)-CHAR_LENGTH(SUBSTRING_INDEX(formatsms,'.',-1))),"
            + sql::text(kPinPlaceholder)
            + ") WHERE formatsms LIKE '%.%' AND BINARY SUBSTRING_INDEX(formatsms,'.',-1) IN (SELECT pin FROM setting "
              "WHERE pin<>'' UNION SELECT pinagen FROM setting WHERE pinagen<>'')");
    }
}

QString tableName(OrderTable table)
{
    switch (table) {
    case OrderTable::Sales: return QStringLiteral("penjualan");
    case OrderTable::CanvaserDeposit: return QStringLiteral("transferdeposit");
    case OrderTable::AgentDeposit: return QStringLiteral("depositagen");
    }
    return {};
}

QString partyColumn(OrderTable table)
{
    switch (table) {
    case OrderTable::Sales: return QStringLiteral("msisdnrs");
    case OrderTable::CanvaserDeposit: return QStringLiteral("idcanvaser");
    case OrderTable::AgentDeposit: return QStringLiteral("idagen");
    }
    return {};
}

bool isSettled(const QString &statusbayar)
{
    // "LUNAS|user" as written by settleOrder counts as settled; an empty or shorter status does
    // not.
    return statusbayar.left(5) == QLatin1String("LUNAS");
}

QString notaNotFound(const QString &nota)
{
    return "Nota " + nota + " tidak ditemukan, tidak ada yang diubah";
}

QString typedNotaFault(const QString &nota)
{
    // The pattern needs at least one digit, so an empty nota is refused as well.
    static const QRegularExpression digits(kNumberPattern);
    if (digits.match(nota).hasMatch())
        return QString();
    return "Nota hanya boleh angka, tanpa spasi: \"" + nota + "\"";
}

QString nextNota(Connection &connection, OrderTable table)
{
    const QString name = tableName(table);
    // The indexed column that holds the length comes with the conversion a
    // user with the setting right agrees to; until then the table is read whole.
    QString length = QStringLiteral("notalen");
    ResultSet longest;
    try {
        longest = connection.select("SELECT MAX(notalen) FROM " + name);
    } catch (const DbError &error) {
        // Only a missing notalen column switches to LENGTH(nota); every other database error is
        // rethrown.
        if (error.code() != kErrorUnknownColumn)
            throw;
        length = QStringLiteral("LENGTH(nota)");
        longest = connection.select("SELECT MAX(LENGTH(nota)) FROM " + name);
    }
    // Shorter notas (typed by hand) never set the width: numbering them
    // would give the same short number again and again.
    const int width = longest.isEmpty() ? 0 : longest.value(0, 0).toInt();
    // Widths are tried from the longest down to the minimum. For example, if the longest is 6 and
    // its highest numeric nota is 000123, the result is 000124. If that width holds no numeric
    // nota, width 5 is tried next.
    for (int size = width; size >= kMinimumNotaWidth; --size) {
        // Every nota compared here has the same length and holds only digits, so ordering them as
        // text gives the same order as numeric value.
        const ResultSet highest = connection.select("SELECT nota FROM " + name + " WHERE " + length + "="
            + sql::integer(size) + " AND nota REGEXP " + sql::text(kNumberPattern) + " ORDER BY nota DESC LIMIT 1");
        bool ok = false;
        // A nota too long for qint64 fails the conversion, leaves ok false, and moves the search
        // to the next shorter width.
        const qint64 number = highest.isEmpty() ? -1 : highest.firstText().toLongLong(&ok);
        if (ok)
            return padZero(number + 1, size);
    }
    return padZero(1, kMinimumNotaWidth);
}

bool needsSettlement(Connection &connection, const QString &paymentMethod)
{
    // An empty result, meaning the method is unknown or is not marked TIDAK, means settlement is
    // needed.
    return connection
        .select("SELECT perlupelunasan FROM carabayar WHERE carabayar=" + sql::text(paymentMethod)
                + " AND perlupelunasan=\"TIDAK\"",
            Retry::Yes)
        .isEmpty();
}

QString whereNota(const QString &nota)
{
    return " WHERE nota=" + sql::text(nota);
}

QString notaTaken(const QString &nota)
{
    return "Nota " + nota + " sudah ada, gunakan AUTO untuk nota baru";
}

LockedNota lockNota(Connection &connection, OrderTable table, const QString &nota)
{
    // NULLIF makes an empty approval count as unapproved alongside NULL. FOR UPDATE holds the rows
    // until the caller's transaction ends.
    const ResultSet found = connection.select(
        "SELECT COUNT(*),COUNT(NULLIF(approval,\"\")) FROM " + tableName(table) + whereNota(nota) + " FOR UPDATE");
    return {found.value(0, 0).toInt(), found.value(0, 1).toInt() > 0};
}

void guardRow(Connection &connection, const QString &name)
{
    // Always a change, so the row is in every guarded transaction's write set.
    connection.exec(
        "INSERT INTO notaguard (tabel) VALUES (" + sql::text(name) + ") ON DUPLICATE KEY UPDATE dipakai=dipakai+1");
}

} // namespace kalawa
