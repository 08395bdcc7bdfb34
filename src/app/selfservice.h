#pragma once

namespace kalawa {

class Tfrutama;

// A user with the right cselfcus works as a self-service terminal: the sales
// order window alone, maximized, without its border and its close button, in
// place of the main window. The login calls startSelfService after everything
// else is set up.
//
// Until the sales order window exists such a user cannot log in at all: a
// customer terminal must never get the back-office window instead.
bool selfServiceAvailable();
void startSelfService(Tfrutama *main);

} // namespace kalawa
