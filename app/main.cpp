// Velmora: a flight engine for a configurable solar system.
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/NyVelmora.h"

#include <QApplication>
#include <QFrame>

#include <cstdio>

int main(int argc, char** argv) {
    // Checked before the application object, which needs a display: --help and
    // a mistyped option answer on any terminal.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.exitStatus) {
        std::fputs(commandLine.text.toLocal8Bit().constData(), *commandLine.exitStatus == 0 ? stdout : stderr);
        return *commandLine.exitStatus;
    }

    auto* app = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("velmora");
    QCoreApplication::setApplicationName("velmora");
    QCoreApplication::setApplicationVersion(velmoraVersion());
    // Lets the desktop match the window with the installed entry and its icon.
    QGuiApplication::setDesktopFileName("org.velmora.Velmora");

    const ProgramWindow program = createProgramWindow();
    applyLaunchOptions(program, commandLine.options);
    if (QWidget* view = program.window->glframe->findChild<QWidget*>("nygame"))
        view->setFocus();
    const int status = app->exec();
    delete program.window;
    delete app;
    return status;
}
