#include "inputfilters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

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

} // namespace

void allowDigits(QLineEdit *field, const QString &extra)
{
    field->installEventFilter(new DigitFilter(extra, field));
}

void forceUpperCase(QLineEdit *field)
{
    field->setValidator(new UpperCaseValidator(field));
}

} // namespace kalawa
