#pragma once

#include "resultset.h"

#include <QVariant>

struct st_mysql;

namespace kalawa {

// Runs one statement on the client library's connection under a Qt
// connection and reads its rows as the server sends them, converting each
// while the next arrive: a list of 100,000 rows is read in about the time the
// server takes to send it. The values are those Qt's MySQL driver gives
// (its types, numbers, dates and texts), with a zero date as an invalid one.
// Throws DbError with the server's text and number.
ResultSet readRows(st_mysql *mysql, const QString &statement, int *affected = nullptr);

// The client library's connection under an open Qt connection; nullptr when
// the driver is not MySQL's.
st_mysql *nativeConnection(const QVariant &handle);

} // namespace kalawa
