#include "inputfilters.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/dberror.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <limits>

namespace kalawa {

namespace {

class DigitFilter : public QObject
{
public:
    DigitFilter(const QString &extra, QObject *parent)
        : QObject(parent)
        , m_extra(extra)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Only printable characters are filtered; control keys have none.
            if (!text.isEmpty() && text.at(0).isPrint()) {
                for (const QChar c : text) {
                    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !m_extra.contains(c))
                        return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_extra;
};

class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// A number written as people write it: blanks and the marks in `dropped`
// go, digits stay (and a leading + where allowed); any other character makes
// the input invalid, so the field keeps what it had.
class WrittenNumberValidator : public QValidator
{
public:
    WrittenNumberValidator(const QString &dropped, bool leadingPlus, QObject *parent)
        : QValidator(parent)
        , m_dropped(dropped)
        , m_leadingPlus(leadingPlus)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        QString number;
        int cursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isSpace() || m_dropped.contains(c))
                continue;
            const bool plus = m_leadingPlus && c == QLatin1Char('+') && number.isEmpty();
            if (!plus && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                return Invalid;
            number += c;
            if (i < pos)
                ++cursor;
        }
        input = number;
        pos = cursor;
        return Acceptable;
    }

private:
    QString m_dropped;
    bool m_leadingPlus;
};

// Counts characters as the column does (an emoji is one), where the field's
// own maximum counts UTF-16 units; runs the field's earlier validator first.
class ColumnLengthValidator : public QValidator
{
public:
    ColumnLengthValidator(int length, const QValidator *inner, QObject *parent)
        : QValidator(parent)
        , m_length(length)
        , m_inner(inner)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        const State state = m_inner ? m_inner->validate(input, pos) : Acceptable;
        if (state == Invalid || input.toUcs4().size() <= m_length)
            return state;
        return Invalid;
    }

private:
    int m_length;
    const QValidator *m_inner;
};

// Character sets that hold characters beyond the 16-bit range, which take
// two UTF-16 units in a field.
bool holdsSurrogatePairs(const QString &charset)
{
    static const QStringList wide{
        QStringLiteral("utf8mb4"), QStringLiteral("utf16"), QStringLiteral("utf16le"), QStringLiteral("utf32")};
    return wide.contains(charset.toLower());
}

} // namespace

void allowDigits(QLineEdit *field, const QString &extra)
{
    field->installEventFilter(new DigitFilter(extra, field));
}

void allowAmount(QLineEdit *field)
{
    field->setValidator(new WrittenNumberValidator(QStringLiteral("."), false, field));
}

void allowPhoneNumber(QLineEdit *field)
{
    field->setValidator(new WrittenNumberValidator(QStringLiteral("-"), true, field));
}

void forceUpperCase(QLineEdit *field)
{
    field->setValidator(new UpperCaseValidator(field));
}

void limitToColumn(QLineEdit *field, Connection &connection, const QString &table, const QString &column)
{
    TextColumn text;
    try {
        text = connection.textColumns(table).value(column.toLower());
    } catch (const DbError &) {
        // Nothing to show here: the save reports the same failure when it runs.
        return;
    }
    if (text.characters <= 0 || text.characters > std::numeric_limits<int>::max() / 2)
        return;
    const int length = int(text.characters);
    const bool wide = holdsSurrogatePairs(text.charset);
    // The field's maximum must never cut a stored text when it is shown, so
    // it leaves room for two units per character; typing stops at the
    // column's length all the same.
    field->setMaxLength(wide ? 2 * length : length);
    if (wide)
        field->setValidator(new ColumnLengthValidator(length, field->validator(), field));
}

} // namespace kalawa
