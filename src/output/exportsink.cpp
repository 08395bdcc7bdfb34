/*
 * Small helpers shared by the list writers: number text with a comma decimal mark, a whole write
 * to a device, and a test for date columns.
 */
#include "exportsink.h"

#include "db/resultset.h"

#include <QIODevice>

namespace kalawa::exporting {

QString numberText(const QVariant &value)
{
    return displayText(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool writeAll(QIODevice *out, QByteArrayView bytes)
{
    // False for a null or unwritable device, or when fewer bytes were written than asked.
    return out && out->isWritable() && out->write(bytes.data(), bytes.size()) == bytes.size();
}

bool isDateColumn(QMetaType type)
{
    return type.id() == QMetaType::QDate || type.id() == QMetaType::QDateTime;
}

} // namespace kalawa::exporting
