/*
 * Holds the shared table work for notas: a named server lock around numbering, the next nota
 * number, checks for a taken or approved nota, and the statements that delete, settle and approve
 * all rows of one nota. Each statement targets one program-chosen table by name, with every nota
 * quoted through sql::text. Numbering relies on the order NotaLock, then guardTable, then nextNota
 * and takenNotaRefusal, then the inserts.
 */
#include "notatable.h"

#include "base/helpers.h"
#include "base/session.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "master/paymentmethods.h"
#include "shop/daysummary.h"

#include <QStringList>

namespace kalawa {

namespace {

constexpr int kMinimumNotaWidth = 4;
constexpr int kUnknownColumn = 1054; // ER_BAD_FIELD_ERROR

QString whereNota(const QString &nota)
{
    return " WHERE nota=" + sql::text(nota);
}

} // namespace

NotaLock::NotaLock(Connection &connection, const QString &table)
    : m_connection(connection)
    , m_name("CONCAT(DATABASE()," + sql::text("." + table) + ")")
{
    // GET_LOCK waits up to 30 seconds and returns 1 only when the lock is taken; a timeout or
    // error gives anything else and throws, so the save is not made.
    if (m_connection.select("SELECT GET_LOCK(" + m_name + ",30)").firstText() != QLatin1String("1"))
        throw DbError(QStringLiteral("Nomor nota sedang dipakai workstation lain, silakan simpan ulang"));
}

NotaLock::~NotaLock()
{
    try {
        // A failure on release is swallowed, since a destructor that throws would end the program.
        m_connection.select("SELECT RELEASE_LOCK(" + m_name + ")");
    } catch (const DbError &) {
        // A lost connection releases the lock on the server.
    }
}

QString nextNota(Connection &connection, const QString &table)
{
    // Shorter notas (typed by hand) never set the width: numbering them
    // would give the same short number again and again.
    int width = kMinimumNotaWidth;
    // The indexed column that holds the length comes with the conversion a
    // user with the setting right agrees to; until then the table is read whole.
    QString length = QStringLiteral("notalen");
    ResultSet longest;
    try {
        // If the notalen column is missing, the catch switches both this maximum and the search
        // below to LENGTH(nota).
        longest = connection.select("SELECT MAX(notalen) FROM " + table);
    } catch (const DbError &error) {
        if (error.code() != kUnknownColumn)
            throw;
        length = QStringLiteral("LENGTH(nota)");
        longest = connection.select("SELECT MAX(LENGTH(nota)) FROM " + table);
    }
    // An empty table gives a NULL maximum, which reads as 0 and leaves the width at four.
    if (!longest.isEmpty())
        width = std::max(width, longest.value(0, 0).toInt());
    // Equal-length digit strings sort as numbers, so the first row at each length is the highest;
    // e.g. the longest notas of six characters with "000123" highest give "000124".
    for (int size = width; size >= kMinimumNotaWidth; --size) {
        const ResultSet highest = connection.select("SELECT nota FROM " + table + " WHERE " + length + "="
            + sql::integer(size) + " ORDER BY nota DESC limit 1");
        if (highest.isEmpty())
            continue;
        const QString nota = highest.firstText();
        bool ok = false;
        const qint64 number = nota.toLongLong(&ok);
        if (!ok || number < 0)
            throw InputError("Nota \"" + nota + "\" bukan angka: nomor nota baru tidak dapat dihitung");
        // Padded to width, the longest length, even when the number came from a shorter length.
        return padZero(number + 1, width);
    }
    // With no nota of four or more characters, numbering starts at 1, e.g. "0001".
    return padZero(1, width);
}

QString takenNotaRefusal(Connection &connection, const QString &table, const QString &nota)
{
    if (connection.select("SELECT idx FROM " + table + whereNota(nota) + " LIMIT 1").isEmpty())
        return QString();
    return "Nota " + nota + " sudah ada, gunakan AUTO untuk nota baru";
}

void guardTable(Connection &connection, const QString &table)
{
    // Always a change, so the row is in every save's write set.
    connection.exec(
        "INSERT INTO notaguard (tabel) VALUES (" + sql::text(table) + ") ON DUPLICATE KEY UPDATE dipakai=dipakai+1");
}

bool isSettled(const QString &statusbayar)
{
    // Matches the "LUNAS|user" value that settleNota writes.
    return statusbayar.left(5) == QLatin1String("LUNAS");
}

bool notaApproved(Connection &connection, const QString &table, const QString &nota)
{
    return !connection.select("SELECT idx FROM " + table + whereNota(nota) + " AND approval<>\"\" LIMIT 1 FOR UPDATE")
                .isEmpty();
}

bool deleteUnapprovedNota(Connection &connection, const QString &table, const QString &nota)
{
    bool deleted = false;
    connection.transaction([&] {
        // Reset at the start of each run of the body, so a rerun of the transaction does not keep
        // an earlier run's true.
        deleted = false;
        // The row lock taken here holds until commit, so an approval from another workstation
        // cannot slip in before the delete.
        if (notaApproved(connection, table, nota))
            return;
        keepDaySummary(connection, table, nota, [&] { connection.exec("DELETE FROM " + table + whereNota(nota)); });
        deleted = true;
    });
    return deleted;
}

void settleNota(Connection &connection, const QString &table, const QString &nota, const QString &user)
{
    connection.transaction([&] {
        connection.exec("UPDATE " + table + " SET statusbayar=" + sql::text("LUNAS|" + user) + whereNota(nota));
    });
}

QString approvalRefusal(
    Connection &connection, const QString &table, const QString &nota, const QList<SingleValue> &single)
{
    QStringList counts;
    for (const SingleValue &value : single)
        counts << "COUNT(DISTINCT " + value.column + ")";
    // One query counts every column; result column i belongs to single[i], e.g. "SELECT
    // COUNT(DISTINCT a),COUNT(DISTINCT b) FROM t WHERE nota=...".
    const ResultSet distinct
        = connection.select("SELECT " + counts.join(QLatin1Char(',')) + " FROM " + table + whereNota(nota), Retry::Yes);
    for (int i = 0; i < single.size(); ++i) {
        if (!distinct.isEmpty() && distinct.value(0, i).toInt() > 1)
            return "Nota " + nota + " berisi lebih dari satu " + single.at(i).caption + ", tidak dapat diapproval";
    }
    const ResultSet row = connection.select(
        "SELECT statusbayar,carabayar FROM " + table + whereNota(nota) + " ORDER BY idx LIMIT 1", Retry::Yes);
    // Status and method come from the nota's first row by idx; a nota without rows gives empty
    // strings, so perlupelunasan decides with an empty method.
    const QString status = row.isEmpty() ? QString() : row.value(0, 0).toString();
    const QString method = row.isEmpty() ? QString() : row.value(0, 1).toString();
    if (!isSettled(status) && perlupelunasan(connection, method))
        return "Mohon lakukan pelunasan dahulu untuk nota : " + nota;
    return QString();
}

void writeApproval(
    Connection &connection, const QString &table, const QString &nota, const Session &session, const QString &command)
{
    connection.transaction([&] {
        keepDaySummary(connection, table, nota, [&] {
            connection.exec("UPDATE " + table + " SET approval=" + sql::text(session.user + "|" + session.workstation)
                + ",formatsms=" + sql::text(command) + ",flag=0" + whereNota(nota));
        });
    });
}

} // namespace kalawa
