#pragma once

#include "widgets/listtab.h"

#include <QTest>

namespace kalawa::test {

// Waits until the tab's search (a list tab's, or the daily report's), started
// by a call, a click or a save, has shown its result, and a row action's work
// in the background with it; false only when they never end.
template <typename Tab> [[nodiscard]] bool searched(const Tab &tab)
{
    return QTest::qWaitFor(
        [&] {
            if constexpr (requires { tab.isRowWorkRunning(); }) {
                if (tab.isRowWorkRunning())
                    return false;
            }
            return !tab.isSearching();
        },
        30000);
}

} // namespace kalawa::test
