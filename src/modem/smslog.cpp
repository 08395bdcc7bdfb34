/*
 * Runs the search behind the SMS log list as one select on logtrxsms, with retry. The key is
 * wrapped in % so that it matches anywhere in isipesan, and BETWEEN keeps both dates of the range.
 */
#include "smslog.h"

#include "db/connection.h"
#include "db/sql.h"

namespace kalawa {

ResultSet searchSmsLog(Connection &connection, const ListQuery &query)
{
    return connection.select(
        "select idlog,tanggal,waktu,portmodem,pengirim,isipesan,IF(statuslog=" + sql::integer(kUnmatchedMessage)
            + ",\"TIDAK COCOK\",statuslog) AS statuslog from logtrxsms WHERE (isipesan like "
            + sql::like("%" + query.key + "%") + ") and tanggal between " + sql::date(query.from) + " AND "
            + sql::date(query.to) + "  ORDER BY tanggal desc,waktu desc ",
        Retry::Yes);
}

} // namespace kalawa
