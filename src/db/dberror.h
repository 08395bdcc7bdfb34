#pragma once

#include <QString>
#include <stdexcept>

namespace kalawa {

// A failed statement or connection. text() carries the server's own message,
// which the windows show to the user unchanged.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace kalawa
