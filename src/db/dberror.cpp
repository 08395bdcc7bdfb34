#include "dberror.h"

namespace kalawa {

DbError::DbError(const QString &text, int code)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_code(code)
{
}

QString DbError::message() const
{
    return QStringLiteral("Perintah database gagal: ") + m_text;
}

bool isServerLost(const DbError &error)
{
    switch (error.code()) {
    case 1047: // a Galera node outside the primary component
    case 2002: // cannot connect through the socket
    case kErrorCannotConnect:
    case 2006: // gone away
    case 2013: // lost during a statement
        return true;
    default: return false;
    }
}

} // namespace kalawa
