/*
 * Loads tab-separated lists of outlets, canvasers or agents into their tables. readImportFile
 * decodes and normalises a file; importProblem checks the column count and each line's id and
 * phone before any write; runImport hands the lines to a Loader. For each batch, the Loader looks
 * up the ids in a temporary table, lets ImportMethod decide whether each line is inserted,
 * skipped, replaced or stops the load, and flushes the pending rows in one transaction, falling
 * back to line-by-line writes when that fails. ImportResult gathers the counts, the reason the
 * load ended and its line for importMessage.
 */
#include "importer.h"

#include "base/helpers.h"
#include "base/windows1252.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace kalawa {

namespace {

// row() writes the 8 stored fields, then "1," for flag, then date, time and user: 12 values for
// the 12 columns listed.
const ImportDescription kOutlets{
    9, QStringLiteral("rs"), QStringLiteral("msisdn"),
    {QStringLiteral("MSISDN RS = "), QStringLiteral("NAMARS = "), QStringLiteral("Nama SD = "),
        QStringLiteral("IDCanvas/BO = "), QStringLiteral("Keterangan = "), QStringLiteral("Alamat = "),
        QStringLiteral("Kecamatan = "), QStringLiteral("Kabupaten = "), QStringLiteral("NoTelp Lain = ")},
    QStringLiteral("MSISDN RS"), CommandValue::Msisdn, 8, QStringLiteral("No Telp Lain"),
    QStringLiteral("msisdn,namars,namasd,keterangan,alamat,kecamatan,kabupaten,notelp,flag,tanggal,waktu,op"),
    {0, 1, 2, 4, 5, 6, 7, 8}, // BO is shown in the sample but not stored
    QStringLiteral("1,"), // loaded outlets need no create command
};

// 3 stored fields plus date, time and user fill the 6 columns. The id is checked as letters and
// digits and stored upper case by importId.
const ImportDescription kCanvasers{
    3,
    QStringLiteral("canvaser"),
    QStringLiteral("idcanvaser"),
    {QStringLiteral("IDCANVASER = "), QStringLiteral("NAMA CANVAS = "), QStringLiteral("NOMOR HP = ")},
    QStringLiteral("IDCanvaser"),
    CommandValue::Id,
    2,
    QStringLiteral("Nomor HP"),
    QStringLiteral("idcanvaser,namacanvas,hpcanvaser,tanggal,waktu,op"),
    {0, 1, 2},
    QString(),
};

// Agents have the same shape as canvasers: 3 fields and 6 columns.
const ImportDescription kAgents{
    3,
    QStringLiteral("agenpulsa"),
    QStringLiteral("idagen"),
    {QStringLiteral("ID Agen = "), QStringLiteral("NAMA = "), QStringLiteral("NOMOR HP = ")},
    QStringLiteral("IDAgen"),
    CommandValue::Id,
    2,
    QStringLiteral("Nomor HP"),
    QStringLiteral("idagen,nama,hp,tanggal,waktu,op"),
    {0, 1, 2},
    QString(),
};

const QString kCrLf = QStringLiteral("\r\n");

// "<label> <id> sudah ada sebelumnya ": the stop message, and a skipped line's reason.
QString storedAlready(const ImportDescription &d, const QString &id)
{
    return d.idLabel + QLatin1Char(' ') + id + QStringLiteral(" sudah ada sebelumnya ");
}

// Callers pass 1-based line numbers (index + 1).
QString lineText(int line, const QString &text)
{
    return QStringLiteral("Baris %1: ").arg(line) + text;
}

// The listed lines, and "… dan N baris lain" for the ones of total beyond them.
QStringList listing(const QStringList &listed, qsizetype total)
{
    // For example, 3 listed of 8 in total adds "… dan 5 baris lain".
    QStringList lines = listed;
    if (total > listed.size())
        lines << QStringLiteral("\u2026 dan %1 baris lain").arg(total - listed.size());
    return lines;
}

QString withLineFeeds(QString text)
{
    // "\r\n" is replaced first so that it becomes one line feed rather than two; a lone "\r" is
    // converted after it.
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The temporary table lives only in this connection's session, so two workstations loading at once
// do not share it.
const QString kIdTable = QStringLiteral("kalawa_import_ids");

// The load. Ids of a batch go into a temporary table whose id column has the
// list's collation, so "is it stored" and "did an earlier line have it" are
// answered by the server's own comparison, as the single-line check would.
class Loader
{
public:
    // The user is quoted once here; row() appends the ready literal to each row.
    Loader(Connection &connection, const ImportDescription &description, ImportMethod method, const QString &user)
        : m_connection(connection)
        , m_d(description)
        , m_method(method)
        , m_user(sql::text(user))
    {
    }

    // After a reconnect m_prepared is false, because the new session has no temporary table to
    // drop.
    ~Loader()
    {
        if (m_prepared)
            m_connection.probe(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + kIdTable);
    }

    ImportResult run(const QStringList &lines, const std::function<bool(int)> &progress, int batchSize);

private:
    // line is 1-based; row is the complete VALUES tuple; replace means the stored row with this id
    // is deleted before the insert.
    struct Pending
    {
        int line;
        QString id;
        QString row;
        bool replace;
    };

    // Positions count only complete lines of the batch, from 0, as in the ids passed to lookUp.
    struct Found
    {
        QSet<int> stored; // batch positions whose id is in the table
        QSet<int> earlier; // batch positions whose id an earlier position has too
    };

    void prepare();
    Found lookUp(const QStringList &ids);
    Found lookUpOnce(const QStringList &ids);
    QString row(const QStringList &fields) const;
    bool flush();
    void writeOneByOne();
    void skip(int line, const QString &reason);

    Connection &m_connection;
    const ImportDescription &m_d;
    ImportMethod m_method;
    QString m_user;
    bool m_prepared = false;
    QList<Pending> m_pending;
    ImportResult m_result;
};

// Reads the key column's character set and collation so that the temporary column compares ids the
// way the list's own key does.
void Loader::prepare()
{
    const ResultSet column = m_connection.select(
        QStringLiteral("SELECT CHARACTER_SET_NAME, COLLATION_NAME FROM information_schema.COLUMNS WHERE "
                       "TABLE_SCHEMA=DATABASE() AND TABLE_NAME=")
        + sql::text(m_d.table) + QStringLiteral(" AND COLUMN_NAME=") + sql::text(m_d.key));
    QString collation;
    if (column.isEmpty()) {
        // No such table or column: let the server say so in its own words.
        m_connection.select(
            QStringLiteral("SELECT ") + m_d.key + QStringLiteral(" FROM ") + m_d.table + QStringLiteral(" LIMIT 0"));
    } else {
        // The names are spliced into SQL only if they consist of letters, digits and underscores;
        // otherwise the temporary column keeps the server default.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
        const QString charset = column.value(0, 0).toString();
        const QString collate = column.value(0, 1).toString();
        if (name.match(charset).hasMatch() && name.match(collate).hasMatch())
            collation = QStringLiteral(" CHARACTER SET ") + charset + QStringLiteral(" COLLATE ") + collate;
    }
    // Dropping first clears a table left in the same session, which would otherwise make CREATE
    // fail.
    m_connection.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + kIdTable);
    m_connection.exec(QStringLiteral("CREATE TEMPORARY TABLE ") + kIdTable
        + QStringLiteral(" (n int NOT NULL, k varchar(255)") + collation
        + QStringLiteral(" NOT NULL, KEY (k)) ENGINE=MEMORY"));
    // Set only after both statements succeed, so a failed create is prepared again on the next
    // lookup.
    m_prepared = true;
}

// The existence check runs with the retry rule: a lost connection is opened
// again (which drops the temporary table) and the batch is looked up once more.
Loader::Found Loader::lookUp(const QStringList &ids)
{
    // A second failure is not caught here; run() reports it as a failed load.
    try {
        return lookUpOnce(ids);
    } catch (const DbError &) {
        m_connection.reconnect();
        // A reopened connection has lost the temporary table, so the next lookUpOnce creates it
        // again.
        m_prepared = false;
        return lookUpOnce(ids);
    }
}

Loader::Found Loader::lookUpOnce(const QStringList &ids)
{
    Found found;
    // A batch made only of short lines sends no SQL at all, not even prepare().
    if (ids.isEmpty())
        return found;
    if (!m_prepared)
        prepare();
    // The table is emptied for every batch, and n is the position within that batch.
    m_connection.exec(QStringLiteral("DELETE FROM ") + kIdTable);
    QString values;
    for (int i = 0; i < ids.size(); ++i) {
        values += (i ? QStringLiteral(",(") : QStringLiteral("(")) + sql::integer(i) + QLatin1Char(',')
            + sql::text(ids.at(i)) + QLatin1Char(')');
    }
    m_connection.exec(QStringLiteral("INSERT INTO ") + kIdTable + QStringLiteral(" (n,k) VALUES ") + values);
    // Rows tagged 0 are positions whose id is already stored; rows tagged 1 are positions that
    // repeat a lower position's id. For ids [A,B,A], position 2 is tagged 1 through b.n=0. With
    // [A,A,A], position 2 is returned twice, once for each lower position, and the QSet keeps it
    // once.
    const ResultSet rows
        = m_connection.select(QStringLiteral("SELECT i.n, 0 FROM ") + kIdTable + QStringLiteral(" i JOIN ") + m_d.table
            + QStringLiteral(" t ON t.") + m_d.key + QStringLiteral("=i.k UNION ALL SELECT a.n, 1 FROM ") + kIdTable
            + QStringLiteral(" a JOIN ") + kIdTable + QStringLiteral(" b ON b.k=a.k AND b.n<a.n"));
    for (const QVariantList &r : rows.rows())
        (r.at(1).toInt() ? found.earlier : found.stored).insert(r.at(0).toInt());
    return found;
}

// Only called for complete lines, so every index in storedFields exists.
QString Loader::row(const QStringList &fields) const
{
    QString values = QStringLiteral("(");
    // Field 0 goes through importId, so the stored key is exactly the id that was looked up; every
    // other field is trimmed.
    for (int field : m_d.storedFields)
        values += sql::text(field == 0 ? importId(m_d, fields) : fields.at(field).trimmed()) + QLatin1Char(',');
    // The clock is read for each row, so the rows of one load may carry different times.
    const QDateTime now = QDateTime::currentDateTime();
    return values + m_d.fixedValues + sql::date(now.date()) + QLatin1Char(',') + sql::time(now.time())
        + QLatin1Char(',') + m_user + QLatin1Char(')');
}

// ids must already be SQL literals separated by commas.
QString deleteStatement(const ImportDescription &d, const QString &ids)
{
    return QStringLiteral("DELETE FROM ") + d.table + QStringLiteral(" WHERE ") + d.key + QStringLiteral(" IN (") + ids
        + QLatin1Char(')');
}

QString insertHead(const ImportDescription &d)
{
    return QStringLiteral("INSERT INTO ") + d.table + QStringLiteral(" (") + d.columns + QStringLiteral(") VALUES ");
}

// Writes the lines decided so far: the replaced ids' rows go first, then every
// row in one statement. No pending id equals another pending line's id (a line
// whose id an earlier line has waits for that line's write), so the order holds.
bool Loader::flush()
{
    if (m_pending.isEmpty())
        return true;
    try {
        // All deletes come before the single multi-row insert, so a replaced id's old row is gone
        // before its new one arrives.
        m_connection.transaction([this] {
            QStringList replaced;
            QStringList rows;
            for (const Pending &p : std::as_const(m_pending)) {
                if (p.replace)
                    replaced << sql::text(p.id);
                rows << p.row;
            }
            if (!replaced.isEmpty())
                m_connection.exec(deleteStatement(m_d, replaced.join(QLatin1Char(','))));
            m_connection.exec(insertHead(m_d) + rows.join(QLatin1Char(',')));
        });
        // The counts rise only after the transaction has returned.
        for (const Pending &p : std::as_const(m_pending))
            ++(p.replace ? m_result.replaced : m_result.stored);
    } catch (const DbError &) {
        writeOneByOne();
    }
    m_pending.clear();
    // Returns false only when writeOneByOne recorded a failure; every caller then stops and
    // returns the result.
    return m_result.end != ImportResult::End::Failed;
}

// After a failed batch: the lines once more, each on its own, so that the
// error names the line it belongs to and the lines before it stay written.
void Loader::writeOneByOne()
{
    // No transaction here: each line that succeeds stays written and counted before the next one
    // is tried.
    for (const Pending &p : std::as_const(m_pending)) {
        try {
            if (p.replace)
                m_connection.exec(deleteStatement(m_d, sql::text(p.id)));
            m_connection.exec(insertHead(m_d) + p.row);
            ++(p.replace ? m_result.replaced : m_result.stored);
        } catch (const DbError &error) {
            m_result.end = ImportResult::End::Failed;
            // Points at the 1-based line of the pending row that failed.
            m_result.line = p.line;
            m_result.error = error.text();
            return;
        }
    }
}

void Loader::skip(int line, const QString &reason)
{
    // Only the first kListedLines reasons are kept, but skipped counts every skipped line.
    if (m_result.skippedLines.size() < kListedLines)
        m_result.skippedLines << lineText(line, reason);
    ++m_result.skipped;
}

ImportResult Loader::run(const QStringList &lines, const std::function<bool(int)> &progress, int batchSize)
{
    // A batch size below 1 becomes 1.
    batchSize = std::max(1, batchSize);
    for (int start = 0; start < lines.size(); start += batchSize) {
        // With 10 lines and a batch size of 4, the batches are [0,4), [4,8) and [8,10).
        const int end = std::min(int(lines.size()), start + batchSize);
        QList<QStringList> fields;
        QStringList ids;
        int firstComplete = -1;
        for (int i = start; i < end; ++i) {
            fields << importFields(lines.at(i));
            // Short lines get no id, so positions in ids and Found skip over them.
            if (fields.last().size() >= m_d.fields) {
                ids << importId(m_d, fields.last());
                if (firstComplete < 0)
                    firstComplete = i;
            }
        }
        Found found;
        try {
            found = lookUp(ids);
        } catch (const DbError &error) {
            m_result.end = ImportResult::End::Failed;
            // lookUp can fail only when ids is not empty, so firstComplete is set by then.
            m_result.line = firstComplete + 1;
            m_result.error = error.text();
            return m_result;
        }
        int position = -1;
        for (int i = start; i < end; ++i) {
            const QStringList &f = fields.at(i - start);
            if (f.size() < m_d.fields) {
                // For example, "5 kolom, wajib 9".
                skip(i + 1, QStringLiteral("%1 kolom, wajib %2").arg(f.size()).arg(m_d.fields));
            } else {
                ++position;
                const QString id = ids.at(position);
                const bool again = found.earlier.contains(position);
                // The earlier line's row must be in the table before this line acts on it.
                if (again && !flush())
                    return m_result;
                // found.stored reflects the table before the batch. A repeated id is flushed first
                // and then goes to the method branches: Stop stops, Skip skips, and replace
                // overwrites the earlier line's row.
                if (!again && !found.stored.contains(position)) {
                    m_pending << Pending{i + 1, id, row(f), false};
                } else if (m_method == ImportMethod::Stop) {
                    // Pending lines before this one are written first. Stopped is set only if that
                    // write succeeded; otherwise the result already reads Failed.
                    if (flush()) {
                        m_result.end = ImportResult::End::Stopped;
                        m_result.line = i + 1;
                        m_result.id = id;
                    }
                    return m_result;
                } else if (m_method == ImportMethod::Skip) {
                    // The trailing blank of storedAlready is trimmed away for the listed reason.
                    skip(i + 1, storedAlready(m_d, id).trimmed());
                } else {
                    m_pending << Pending{i + 1, id, row(f), true};
                }
            }
            // progress receives the 1-based count of lines handled. Returning false cancels the
            // load after the pending rows are flushed.
            if (progress && !progress(i + 1)) {
                if (flush()) {
                    m_result.end = ImportResult::End::Cancelled;
                    m_result.line = i + 1;
                }
                return m_result;
            }
        }
        // Each batch ends with a flush, so pending rows never carry over into the next lookup's
        // batch.
        if (!flush())
            return m_result;
    }
    // On completion, line holds the number of lines read.
    m_result.line = int(lines.size());
    return m_result;
}

} // namespace

const ImportDescription &importDescription(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Canvasers: return kCanvasers;
    case ImportKind::Agents: return kAgents;
    case ImportKind::Outlets: break;
    }
    // Outlets, and any other value, fall through to kOutlets.
    return kOutlets;
}

QString importId(const ImportDescription &description, const QStringList &fields)
{
    const QString id = fields.value(0);
    // Id values are trimmed and upper-cased by idText, so " cv09 " becomes "CV09"; Msisdn values
    // are only trimmed.
    return description.idValue == CommandValue::Id ? idText(id) : id.trimmed();
}

QString readImportFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened yields empty text, which importProblem reports as "Tidak ada
    // data".
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // If any byte sequence is invalid UTF-8, the whole file is decoded again as Windows-1252.
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    text = withLineFeeds(text);
    // Every double quote is removed, including any inside a field.
    text.remove(QLatin1Char('"'));
    return text;
}

QStringList importLines(const QString &text)
{
    // Line ends are normalised again because the text passed in need not come from readImportFile.
    return splitText(withLineFeeds(text), QStringLiteral("\n"));
}

QStringList importFields(const QString &line)
{
    return splitText(line, QStringLiteral("\t"));
}

QString importProblem(ImportKind kind, const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Tidak ada data");
    const ImportDescription &d = importDescription(kind);
    const QStringList lines = importLines(text);
    // The column count is judged by the first line alone.
    const qsizetype count = lines.isEmpty() ? 0 : importFields(lines.first()).size();
    // Only an exact match goes on to the per-line checks; later lines with extra fields are
    // accepted.
    if (count == d.fields) {
        // Only lines that the load would store: a line with too few fields is skipped.
        QStringList refused;
        qsizetype total = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = importFields(lines.at(i));
            if (fields.size() < d.fields)
                continue;
            const QString id = importId(d, fields);
            // An empty id is reported as not filled in; otherwise the character rule of its kind
            // applies, and then the phone field, which may be empty.
            QString problem = id.isEmpty() ? d.idLabel + QStringLiteral(" belum diisi")
                                           : commandValueFault(d.idValue, id, d.idLabel);
            if (problem.isEmpty())
                problem = commandValueFault(CommandValue::Phone, fields.at(d.phoneField).trimmed(), d.phoneLabel);
            if (problem.isEmpty())
                continue;
            // total counts every refused line while only the first kListedLines are kept. With no
            // refusals the join is empty, which callers take to mean the text may be loaded.
            if (++total <= kListedLines)
                refused << lineText(i + 1, problem);
        }
        return listing(refused, total).join(QLatin1Char('\n'));
    }
    // Outlets get the short message. Other lists state the counts, such as "wajib 3 kolom, saat
    // ini ada 2".
    QString problem = kind == ImportKind::Outlets ? QStringLiteral("Data Tidak Valid")
                                                  : QStringLiteral("Data Tidak Valid, Jumlah Kolom wajib ")
            + QString::number(d.fields) + QStringLiteral(" kolom, saat ini ada ") + QString::number(count);
    // A sheet saved as CSV: say what the file should be, rather than guess at
    // separators that an address may hold too.
    const QString first = lines.value(0);
    // A hint is given only when the first line has no tab; ';' is tested before ','.
    if (!first.contains(QLatin1Char('\t'))) {
        for (const QChar separator : {QLatin1Char(';'), QLatin1Char(',')}) {
            if (first.contains(separator)) {
                problem += QStringLiteral("\nKolom harus dipisah TAB, file ini memakai \"") + separator
                    + QStringLiteral("\". Simpan dari Excel sebagai \"Text (Tab delimited)\".");
                break;
            }
        }
    }
    return problem;
}

QString sampleQuestion(ImportKind kind, const QString &text)
{
    const ImportDescription &d = importDescription(kind);
    const QStringList lines = importLines(text);
    const QStringList fields = lines.isEmpty() ? QStringList() : importFields(lines.first());
    QString question = QStringLiteral("Sample Data :") + kCrLf;
    // Missing fields of the first line are shown as empty, because value() returns an empty string
    // past the end.
    for (int i = 0; i < d.sampleLabels.size(); ++i)
        question += d.sampleLabels.at(i) + fields.value(i).trimmed() + kCrLf;
    return question + QStringLiteral("Yakin menyimpan semua data ?");
}

QString stopMessage(ImportKind kind, const QString &id)
{
    return storedAlready(importDescription(kind), id);
}

QString importCounts(const ImportResult &result)
{
    return QStringLiteral("Tersimpan %1 baris, dilewati %2 baris, diganti %3 baris")
        .arg(result.stored)
        .arg(result.skipped)
        .arg(result.replaced);
}

QString importMessage(ImportKind kind, const ImportResult &result)
{
    QStringList lines;
    switch (result.end) {
    case ImportResult::End::Finished:
        lines << QStringLiteral("Loading Sukses, Data Telah Tersimpan") << importCounts(result);
        break;
    case ImportResult::End::Stopped:
        lines << stopMessage(kind, result.id)
              << QStringLiteral("Tersimpan %1 baris sebelum berhenti di baris %2").arg(result.stored).arg(result.line);
        break;
    case ImportResult::End::Cancelled:
        lines << QStringLiteral("Loading dibatalkan setelah baris %1").arg(result.line) << importCounts(result);
        break;
    case ImportResult::End::Failed:
        lines << QStringLiteral("Loading berhenti di baris %1; baris sebelumnya sudah tersimpan.").arg(result.line);
        break;
    }
    // The skipped lines are appended whatever way the load ended.
    return (lines + listing(result.skippedLines, result.skipped)).join(QLatin1Char('\n'));
}

ImportResult runImport(Connection &connection, ImportKind kind, ImportMethod method, const QString &text,
    const QString &user, const std::function<bool(int)> &progress, int batchSize)
{
    // The Loader's destructor drops the temporary table when runImport returns.
    Loader loader(connection, importDescription(kind), method, user);
    return loader.run(importLines(text), progress, batchSize);
}

} // namespace kalawa
