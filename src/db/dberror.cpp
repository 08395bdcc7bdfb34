#include "dberror.h"

namespace kalawa {

DbError::DbError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

QString DbError::message() const
{
    return QStringLiteral("Perintah database gagal: ") + m_text;
}

} // namespace kalawa
