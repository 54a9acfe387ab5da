#include "support/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString dataPrefix = QStringLiteral("Data/");

QString& installedOverride()
{
    static QString folder;
    return folder;
}

QString& worldTree()
{
    static QString folder;
    return folder;
}

QString userDataFolder()
{
    // GenericDataLocation is $XDG_DATA_HOME, or ~/.local/share without it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora");
}

bool isDataName(const QString& name)
{
    return name.startsWith(dataPrefix);
}

} // namespace

void setInstalledDataFolder(const QString& folder)
{
    installedOverride() = folder;
}

QString installedDataFolder()
{
    if (!installedOverride().isEmpty())
        return installedOverride();
    // The command line is checked before the application object exists; the
    // kernel knows the program's place then too.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (program.isEmpty())
        return {};
    return QDir::cleanPath(program + QStringLiteral("/../share/velmora"));
}

QString dataTreeOf(const QString& worldFile)
{
    QString dir = QDir::cleanPath(QFileInfo(worldFile).absolutePath());
    for (;;) {
        const QFileInfo here(dir);
        if (here.fileName() == QLatin1String("Data"))
            return dir;
        if (here.path() == dir)
            return {}; // the root
        dir = here.path();
    }
}

void setWorldDataTree(const QString& folder)
{
    worldTree() = folder;
}

QStringList dataSearchFolders()
{
    QStringList folders;
    // The working directory's own tree counts once, as the relative "Data".
    if (!worldTree().isEmpty() && QFileInfo(worldTree()) != QFileInfo(QStringLiteral("Data")))
        folders << worldTree();
    folders << QStringLiteral("Data") << userDataFolder();
    const QString installed = installedDataFolder();
    if (!installed.isEmpty())
        folders << installed;
    return folders;
}

QString findDataFile(const QString& name)
{
    if (!isDataName(name))
        return name;
    const QString rest = name.mid(dataPrefix.size());
    const QStringList folders = dataSearchFolders();
    for (const QString& folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + rest;
        if (QFileInfo(candidate).isFile())
            return folder == QLatin1String("Data") ? name : candidate;
    }
    return name;
}

std::string findDataFile(const std::string& name)
{
    return findDataFile(QString::fromStdString(name)).toStdString();
}

QString writableDataFile(const QString& name)
{
    // A Data/ folder that holds no worlds is someone else's (started from the
    // desktop, the working directory is the home folder): no caches in there.
    if (!isDataName(name) || QFileInfo(QStringLiteral("Data/xml")).isDir())
        return name;
    return userDataFolder() + QLatin1Char('/') + name.mid(dataPrefix.size());
}

std::string writableDataFile(const std::string& name)
{
    return writableDataFile(QString::fromStdString(name)).toStdString();
}
