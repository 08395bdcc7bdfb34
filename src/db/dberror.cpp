#include "dberror.h"

namespace kalawa {

DbError::DbError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

} // namespace kalawa
