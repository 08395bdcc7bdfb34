#pragma once

#include "widgets/listtab.h"

#include <QTest>

namespace kalawa::test {

// Waits until the tab's search (a list tab's, or the daily report's), started
// by a call, a click or a save, has shown its result; false only when it never ends.
template <typename Tab> [[nodiscard]] bool searched(const Tab &tab)
{
    return QTest::qWaitFor([&] { return !tab.isSearching(); }, 30000);
}

} // namespace kalawa::test
