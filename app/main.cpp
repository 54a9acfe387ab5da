// Velmora: a flight engine for a configurable solar system.
#include "app/CommandLine.h"
#include "app/NyVelmora.h"
#include "app/Startup.h"
#include "app/UserSettings.h"
#include "terrain/PatchBuilds.h"

#include <QApplication>
#include <QFrame>
#include <QSettings>

#include <cstdio>

int main(int argc, char** argv)
{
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
    LaunchOptions options = commandLine.options;

    auto* app = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("velmora");
    QCoreApplication::setApplicationName("velmora");
    QCoreApplication::setApplicationVersion(velmoraVersion());
    // Lets the desktop match the window with the installed entry and its icon.
    QGuiApplication::setDesktopFileName("org.velmora.Velmora");

    const ProgramWindow program = createProgramWindow();
    // A screenshot run shows the start as it is and leaves the user's settings alone.
    const bool interactive = options.screenshot.isEmpty();
    // New terrain is built on every core while the frames go on; a screenshot
    // run builds it in the frame, so its picture does not depend on timing.
    if (interactive)
        PatchBuilds::setWorkers(-1);
    QSettings store(userSettingsFile(), QSettings::IniFormat);
    UserSettings saved;
    if (interactive) {
        saved = readUserSettings(store);
        applyUserSettings(program, saved, options);
        options.fullScreen = options.fullScreen || saved.fullScreen;
    }
    applyLaunchOptions(program, options);
    const int status = app->exec();
    if (interactive) {
        UserSettings now = captureUserSettings(*program.view, *program.window);
        // Quit while the world was still loading: the last flight stays on offer.
        if (!now.last)
            now.last = saved.last;
        writeUserSettings(store, now);
    }
    delete program.window;
    delete app;
    return status;
}
