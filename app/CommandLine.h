#pragma once
// The program's command line. Parsed before the application object exists, so
// --help, --version and a mistyped option answer without a display.
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

struct LaunchOptions {
    QString world; // another config.xml; empty: the demo world
    std::optional<QSize> size; // of the 3-D view
    bool fullScreen = false;
    std::optional<int> quality; // lowest quality level, index of NyGameEngine::qualityNames
    QString screenshot; // render, save here, quit
    int frames = 0; // frames drawn before the screenshot
};

struct CommandLine {
    LaunchOptions options;
    // Set when the program should stop at once: 0 after --help/--version, 2 for
    // a bad command line. `text` then goes to standard output (0) or standard
    // error (2).
    std::optional<int> exitStatus;
    QString text;
};

// Frames drawn before a screenshot when --frames is not given: enough for the
// terrain below the start point to refine.
inline constexpr int defaultScreenshotFrames = 100;

// `arguments` includes the program name first, as argv does.
CommandLine parseCommandLine(const QStringList& arguments);

// The version printed by --version.
QString velmoraVersion();
