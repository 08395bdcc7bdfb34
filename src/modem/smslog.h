#pragma once

#include "db/listquery.h"
#include "db/resultset.h"

namespace kalawa {

class Connection;

// statuslog of a logged SMS that the gateway stored on no order: no command
// the modem sent names it (an unmatched reply, an operator's message). Every
// other row holds 1, as older versions write.
constexpr int kUnmatchedMessage = 2;

// The logged SMS of the dates whose text contains the key (% and _ act as
// wildcards), newest first, every column of the log; statuslog reads
// "TIDAK COCOK" on a message stored on no order.
ResultSet searchSmsLog(Connection &connection, const ListQuery &query);

} // namespace kalawa
