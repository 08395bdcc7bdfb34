#include "selfservice.h"

namespace kalawa {

bool selfServiceAvailable()
{
    return false; // true once the sales order window takes over in startSelfService
}

void startSelfService(Tfrutama *)
{
    // The sales order window takes over here: hide the main window and show
    // the order window in self-service mode.
}

} // namespace kalawa
