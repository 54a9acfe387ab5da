#include "app/CommandLine.h"
#include "app/NyGameEngine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

#include "support/DataPaths.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0"
#endif

namespace {

// Smaller views cannot show the tool row's world; the frame holding the view has
// this minimum anyway. The maximum only keeps absurd numbers from reaching the
// window system.
constexpr int minWidth = 640, minHeight = 400, maxSide = 16384;

QString qualityList()
{
    QStringList names;
    for (const char* name : NyGameEngine::qualityNames)
        names << QString::fromLatin1(name).replace(' ', '-');
    return names.join(QLatin1Char('|'));
}

// "very-high", "very_high" and "very high" all name the same level.
std::optional<int> qualityIndex(QString name)
{
    name = name.trimmed().toLower().replace('-', ' ').replace('_', ' ');
    for (std::size_t i = 0; i < NyGameEngine::qualityNames.size(); ++i)
        if (name == QLatin1String(NyGameEngine::qualityNames[i]))
            return int(i);
    return std::nullopt;
}

CommandLine failure(const QString& message)
{
    CommandLine result;
    result.exitStatus = 2;
    result.text = QStringLiteral("velmora: %1\nTry 'velmora --help' for more information.\n").arg(message);
    return result;
}

// Empty when `path` can be written: opened for appending, so an existing file
// keeps its content, and a file made only to try is removed again.
QString cannotWrite(const QString& path)
{
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    file.close();
    if (!existed)
        file.remove();
    return {};
}

} // namespace

QString velmoraVersion()
{
    return QStringLiteral(VELMORA_VERSION);
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora: a real-time flight engine for a configurable solar system."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and quits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and quits."));
    const QCommandLineOption world(QStringLiteral("world"),
                                   QStringLiteral("Flies in another world: its config.xml (default "
                                                  "Data/xml/config.xml)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption size(
        QStringLiteral("size"),
        QStringLiteral("Size of the 3-D view in pixels, at least %1x%2.").arg(minWidth).arg(minHeight),
        QStringLiteral("WxH"));
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                        QStringLiteral("Starts in full screen (F11 switches)."));
    const QCommandLineOption quality(QStringLiteral("quality"),
                                     QStringLiteral("Lowest terrain quality: %1.").arg(qualityList()),
                                     QStringLiteral("LEVEL"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Renders the start view, saves it as FILE "
                                                       "(PNG or JPEG by its suffix) and quits."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption frames(
        QStringLiteral("frames"),
        QStringLiteral("Frames drawn before the screenshot (default %1).").arg(defaultScreenshotFrames),
        QStringLiteral("N"));
    parser.addOptions({help, version, world, size, fullScreen, quality, screenshot, frames});
    // The toolkit's own options (-platform offscreen, -display :1, -style
    // Fusion) stay in the arguments the application object reads: known here
    // only so that they are no error.
    for (const char* name : {"platform", "display", "style", "stylesheet", "qwindowtitle"}) {
        QCommandLineOption toolkit(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }

    if (!parser.parse(arguments))
        return failure(parser.errorText());
    CommandLine result;
    if (parser.isSet(help)) {
        result.exitStatus = 0;
        // The parser names the program from the application object, which does
        // not exist yet (or is a test's): name it ourselves.
        const QString text = parser.helpText();
        const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
        result.text =
            QStringLiteral("Usage: velmora") + (options < 0 ? QStringLiteral("\n") + text : text.mid(options));
        return result;
    }
    if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.text = QStringLiteral("velmora %1\n").arg(velmoraVersion());
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // An option given twice would silently take one of its values.
    for (const QString& name : parser.optionNames())
        if (parser.optionNames().count(name) > 1)
            return failure(QStringLiteral("option '%1' is given more than once").arg(name));

    LaunchOptions& o = result.options;
    if (parser.isSet(world)) {
        o.world = parser.value(world);
        if (o.world.isEmpty())
            return failure(QStringLiteral("--world needs a file name"));
        if (!QFileInfo(findDataFile(o.world)).isFile())
            return failure(QStringLiteral("--world: no such file: %1").arg(o.world));
        // The settings remember the flight's world by this name: a relative one
        // would name another file when started from another folder. "Data/"
        // names stay, they are looked up in the data folders.
        if (!o.world.startsWith(QLatin1String("Data/")))
            o.world = QFileInfo(o.world).absoluteFilePath();
    }
    if (parser.isSet(size)) {
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QRegularExpressionMatch m = pattern.match(parser.value(size));
        if (!m.hasMatch())
            return failure(
                QStringLiteral("--size wants WIDTHxHEIGHT, e.g. 1280x800, not '%1'").arg(parser.value(size)));
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        if (w < minWidth || h < minHeight || w > maxSide || h > maxSide)
            return failure(QStringLiteral("--size %1x%2 is outside %3x%4 ... %5x%5")
                               .arg(w)
                               .arg(h)
                               .arg(minWidth)
                               .arg(minHeight)
                               .arg(maxSide));
        o.size = QSize(w, h);
    }
    o.fullScreen = parser.isSet(fullScreen);
    if (parser.isSet(quality)) {
        o.quality = qualityIndex(parser.value(quality));
        if (!o.quality)
            return failure(
                QStringLiteral("--quality wants one of %1, not '%2'").arg(qualityList(), parser.value(quality)));
    }
    if (parser.isSet(screenshot)) {
        o.screenshot = parser.value(screenshot);
        const QFileInfo file(o.screenshot);
        const QByteArray suffix = file.suffix().toLower().toLatin1();
        if (o.screenshot.isEmpty() || file.fileName().isEmpty())
            return failure(QStringLiteral("--screenshot needs a file name"));
        if (!QImageWriter::supportedImageFormats().contains(suffix))
            return failure(QStringLiteral("--screenshot: cannot write pictures of type '%1' (use .png or .jpg)")
                               .arg(file.suffix()));
        if (!file.absoluteDir().exists())
            return failure(QStringLiteral("--screenshot: no such folder: %1").arg(file.absolutePath()));
        if (file.isDir())
            return failure(QStringLiteral("--screenshot: %1 is a folder").arg(o.screenshot));
        // Found out now rather than after all the frames: the folder may be
        // read-only (also for root, on a read-only file system).
        if (const QString why = cannotWrite(o.screenshot); !why.isEmpty())
            return failure(QStringLiteral("--screenshot: cannot write %1: %2").arg(o.screenshot, why));
        o.frames = defaultScreenshotFrames;
    }
    if (parser.isSet(frames)) {
        if (!parser.isSet(screenshot))
            return failure(QStringLiteral("--frames only counts frames for --screenshot"));
        bool ok = false;
        o.frames = parser.value(frames).toInt(&ok);
        if (!ok || o.frames < 1 || o.frames > 1000000)
            return failure(
                QStringLiteral("--frames wants a whole number from 1 to 1000000, not '%1'").arg(parser.value(frames)));
    }
    return result;
}
