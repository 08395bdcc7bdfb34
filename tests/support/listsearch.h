#pragma once

#include "widgets/listtab.h"

#include <QTest>

namespace kalawa::test {

// Waits until the tab's search, started by a call, a click or a save, has
// shown its result; false only when it never ends.
[[nodiscard]] inline bool searched(const ListTab &tab)
{
    return QTest::qWaitFor([&] { return !tab.isSearching(); }, 30000);
}

} // namespace kalawa::test
