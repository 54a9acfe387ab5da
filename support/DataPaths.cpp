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

QStringList dataSearchFolders()
{
    QStringList folders{QStringLiteral("Data"), userDataFolder()};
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
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString candidate = folders[i] + QLatin1Char('/') + rest;
        if (QFileInfo(candidate).isFile())
            return i == 0 ? name : candidate;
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
