/*
 * Starts the program: it answers --version on its own, refuses to start without a display (exit
 * code 2), then sets up the Indonesian texts, builds the main window from the program's directory
 * and runs the event loop.
 */
#include "app/login.h"
#include "app/mainwindow.h"
#include "widgets/qttexts.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("Kalawa " KALAWA_VERSION);
        return 0;
    }
    // Start-up goes on if any one of the three variables is set, so a run with
    // QT_QPA_PLATFORM=offscreen needs no desktop.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(
            "kalawa: no display found; start it on a desktop, or without one as: xvfb-run -a ./kalawa\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalawa"));
    kalawa::useIndonesianTexts();

    kalawa::MainWindow mainWindow(QCoreApplication::applicationDirPath());
    // --startup-probe: say when the login window is ready and quit (start-up benchmark).
    if (QCoreApplication::arguments().contains(QStringLiteral("--startup-probe"))) {
        // A zero-delay timer fires only once app.exec() runs the event loop, so after
        // mainWindow.start() has returned.
        QTimer::singleShot(0, &app, [] {
            std::puts("login-shown");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    mainWindow.start();
    return app.exec();
}
