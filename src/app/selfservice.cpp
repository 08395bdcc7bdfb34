#include "selfservice.h"

#include "app/mainwindow.h"
#include "orders/saleswindow.h"

namespace kalawa {

void startSelfService(MainWindow *main)
{
    // A customer's terminal must never show the back-office window.
    main->hide();
    (new SalesOrderWindow(main->connection(), main->session(), main))->showAsTerminal();
}

} // namespace kalawa
