#include "rowreader.h"

#include "dberror.h"

#include <QDate>
#include <QDateTime>

#include <mysql.h>

#include <charconv>
#include <memory>

namespace kalawa {

namespace {

// The type Qt's MySQL driver gives a column.
QMetaType columnType(const MYSQL_FIELD &field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (field.type) {
    case MYSQL_TYPE_TINY: return QMetaType(isUnsigned ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT: return QMetaType(isUnsigned ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR: return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG: return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE: return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON: return QMetaType((field.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString);
    // A TIME may run past 24 hours: it stays text, as do ENUM, SET and BIT.
    default: return QMetaType(QMetaType::QString);
    }
}

// A whole number as the driver reads it: 0 for text that is none or out of range.
template <typename T> T wholeNumber(const char *text, unsigned long length)
{
    T value{};
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length ? value : T{};
}

// "yyyy-MM-dd"; a zero date or anything else gives an invalid date.
QDate date(const char *text, unsigned long length)
{
    if (length != 10 || text[4] != '-' || text[7] != '-')
        return {};
    return QDate(wholeNumber<int>(text, 4), wholeNumber<int>(text + 5, 2), wholeNumber<int>(text + 8, 2));
}

QVariant converted(QMetaType type, const char *text, unsigned long length)
{
    if (!text)
        return QVariant(type);
    switch (type.id()) {
    case QMetaType::LongLong: return QVariant(wholeNumber<qlonglong>(text, length));
    case QMetaType::ULongLong: return QVariant(wholeNumber<qulonglong>(text, length));
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int: return QVariant(wholeNumber<int>(text, length));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt: return QVariant(wholeNumber<uint>(text, length));
    case QMetaType::Double: {
        double number = 0;
        const auto [end, error] = std::from_chars(text, text + length, number);
        return error == std::errc() && end == text + length ? QVariant(number) : QVariant();
    }
    case QMetaType::QDate: return QVariant(date(text, length));
    case QMetaType::QDateTime:
        return QVariant(QDateTime::fromString(QString::fromUtf8(text, qsizetype(length)), Qt::ISODate));
    case QMetaType::QByteArray: return QVariant(QByteArray(text, qsizetype(length)));
    default: return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
}

QVariant value(QMetaType type, const char *text, unsigned long length)
{
    QVariant result = converted(type, text, length);
    // A zero date (or none) reads as nothing.
    if ((result.typeId() == QMetaType::QDate && !result.toDate().isValid())
        || (result.typeId() == QMetaType::QDateTime && !result.toDateTime().isValid()))
        return QString();
    return result;
}

[[noreturn]] void fail(MYSQL *mysql)
{
    const QString message = QString::fromUtf8(mysql_error(mysql));
    throw DbError(message.isEmpty() ? QStringLiteral("Kesalahan database") : message, int(mysql_errno(mysql)));
}

ResultSet readResult(MYSQL *mysql, int *affected)
{
    // Freeing a result read as it comes reads the rest of it first.
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_use_result(mysql), &mysql_free_result);
    if (!result) {
        if (mysql_field_count(mysql) != 0)
            fail(mysql);
        if (affected)
            *affected = int(mysql_affected_rows(mysql));
        return {};
    }
    const unsigned int count = mysql_num_fields(result.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(result.get());
    QStringList columns;
    QList<QMetaType> types;
    for (unsigned int i = 0; i < count; ++i) {
        columns << QString::fromUtf8(fields[i].name, qsizetype(fields[i].name_length));
        types << columnType(fields[i]);
    }
    QList<QVariantList> rows;
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long *lengths = mysql_fetch_lengths(result.get());
        QVariantList values;
        values.reserve(count);
        for (unsigned int i = 0; i < count; ++i)
            values << value(types.at(i), row[i], lengths[i]);
        rows << std::move(values);
    }
    // The end of the rows, or the server's error in the middle of them (a
    // statement killed, the connection lost).
    if (mysql_errno(mysql) != 0)
        fail(mysql);
    if (affected)
        *affected = int(mysql_affected_rows(mysql));
    return ResultSet(columns, rows, types);
}

} // namespace

st_mysql *nativeConnection(const QVariant &handle)
{
    // Qt names the type as its header spells it: MYSQL* or st_mysql*.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

ResultSet readRows(st_mysql *mysql, const QString &statement, int *affected)
{
    const QByteArray text = statement.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        fail(mysql);
    ResultSet rows = readResult(mysql, affected);
    // A procedure's call ends with a result of its own: left unread, the
    // connection would refuse the next statement.
    while (mysql_more_results(mysql) && mysql_next_result(mysql) == 0) {
        if (MYSQL_RES *more = mysql_store_result(mysql))
            mysql_free_result(more);
    }
    return rows;
}

} // namespace kalawa
