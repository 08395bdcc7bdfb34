#pragma once

#include "db/listquery.h"
#include "db/resultset.h"

namespace kalawa {

class Connection;

// The logged SMS of the dates whose text contains the key (% and _ act as
// wildcards), newest first, every column of the log.
ResultSet searchSmsLog(Connection &connection, const ListQuery &query);

} // namespace kalawa
