#include "commandlog.h"

namespace kalawa {

QString maskPins(const QString &command, const QStringList &pins)
{
    QStringList fields = command.split(QLatin1Char('.'));
    for (QString &field : fields) {
        if (!field.isEmpty() && pins.contains(field))
            field = QStringLiteral("****");
    }
    return fields.join(QLatin1Char('.'));
}

} // namespace kalawa
