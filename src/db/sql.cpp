/*
 * Turns values into the text of SQL literals. Strings are wrapped in double quotes after every
 * character that has a backslash escape in MySQL string syntax is replaced by it. LIKE patterns
 * have their backslashes doubled before that. Counts typed by the user are parsed, written back in
 * canonical form, or refused with InputError.
 */
#include "sql.h"

#include "dberror.h"

#include <QLocale>

#include <cmath>

namespace kalawa {

QString sqlNumber(double value)
{
    // NaN and the infinities have no SQL literal, so they are written as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0"); // also turns -0 into 0
    // Fixed notation with the fewest digits that read back as the same double, so no exponent is
    // ever written.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace kalawa

namespace kalawa::sql {

namespace {

QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\0': out += QLatin1String("\\0"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case 0x1a: out += QLatin1String("\\Z"); break;
        default: out += c;
        }
    }
    return out;
}

QString quoted(const QString &inner)
{
    return QLatin1Char('"') + escaped(inner) + QLatin1Char('"');
}

// Inside LIKE the backslash is the escape character: double it first so a
// typed backslash matches itself, then escape the literal as usual.
QString likeBody(const QString &pattern)
{
    QString body = pattern;
    // Trace for a\b: the body becomes a\\b, escaped doubles it again to four backslashes, the
    // string literal yields two and LIKE matches one.
    body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return body;
}

} // namespace

QString text(const QString &value)
{
    return quoted(value);
}

QString like(const QString &pattern)
{
    return quoted(likeBody(pattern));
}

QString contains(const QString &value)
{
    return quoted(QLatin1Char('%') + likeBody(value) + QLatin1Char('%'));
}

QString startsWith(const QString &value)
{
    QString body = likeBody(value);
    // Trace for a_b: the body becomes a\_b and quoted writes a\\_b%. The literal reads as a\_b%,
    // and LIKE takes \_ as a plain underscore.
    body.replace(QLatin1Char('%'), QLatin1String("\\%"));
    body.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return quoted(body + QLatin1Char('%'));
}

QString number(double value)
{
    return sqlNumber(value);
}

QString integer(qint64 value)
{
    return QString::number(value);
}

QString hundredths(qint64 value)
{
    QString text = QString::number(value / 100);
    // Division truncates toward zero, so for -99 to -1 the whole part is "0" without a sign: -5
    // gives "-0", then "-0.05". -12345 gives "-123.45", 123450 gives "1234.50", and 500 gets no
    // fraction.
    if (value < 0 && value > -100)
        text.prepend(QLatin1Char('-'));
    if (const qint64 cents = value < 0 ? -(value % 100) : value % 100)
        text += QLatin1Char('.') + QString::number(cents).rightJustified(2, QLatin1Char('0'));
    return text;
}

QString date(const QDate &value)
{
    // An invalid date is written as the zero date, not as an empty literal.
    return QLatin1Char('"')
        + (value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00"))
        + QLatin1Char('"');
}

QString time(const QTime &value)
{
    return QLatin1Char('"')
        + (value.isValid() ? value.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00"))
        + QLatin1Char('"');
}

QString limit(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    bool ok = false;
    const qulonglong count = trimmed.toULongLong(&ok);
    // A leading plus is refused too. The count is written back from the number, so " 007 " becomes
    // "7".
    if (!ok || trimmed.startsWith(QLatin1Char('+')))
        throw InputError(QStringLiteral("Limit View harus bilangan bulat 0 atau lebih: \"%1\"").arg(typed));
    return QString::number(count);
}

QString wholeNumber(const QString &typed, const QString &field)
{
    bool ok = false;
    const int value = typed.trimmed().toInt(&ok);
    if (!ok)
        throw InputError(QStringLiteral("%1 harus bilangan bulat: \"%2\"").arg(field, typed));
    return QString::number(value);
}

} // namespace kalawa::sql
