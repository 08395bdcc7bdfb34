#pragma once

namespace kalawa {

class MainWindow;

// A user with the right cselfcus works as a self-service terminal: the sales
// order window alone, maximized, without its border and its close button, in
// place of the main window. The login calls startSelfService after everything
// else is set up.
void startSelfService(MainWindow *main);

} // namespace kalawa
