#pragma once
// Where the program finds the files a world names and where it writes the ones
// it makes.
//
// Worlds name their files relative to a "Data/" tree ("Data/xml/config.xml",
// "Data/Textures/earth.jpg"). Such a name is looked up, file by file, in
//   0. the tree of a world named on the command line (setWorldDataTree),
//   1. the working directory's Data/ (a source tree, or a world kept beside it),
//   2. the user's data folder, $XDG_DATA_HOME/velmora (~/.local/share/velmora),
//   3. the installed data, share/velmora beside the program's bin/ folder.
// So a user who copies one file of the installed world into their own folder
// and edits it gets their copy, and everything else still comes from the
// installation. Names outside "Data/" (absolute paths, other folders) are used
// as they stand.
#include <QString>
#include <QStringList>

#include <string>

// The folders in lookup order; each stands for the "Data/" of a name. The
// installed one is missing when the program's place is unknown.
QStringList dataSearchFolders();

// A world started from another folder (--world ~/worlds/binary/Data/xml/config.xml)
// names its files relative to its own tree, the Data/ folder it lies in: that
// tree is then searched before the three above, so the world gets its own
// planet list and pictures rather than the demo world's of the same names.
// Empty when the file lies in no folder called Data.
QString dataTreeOf(const QString& worldFile);
void setWorldDataTree(const QString& folder);

// The existing file a name refers to, or the name unchanged when no folder has
// it (the reader then reports the name the world gave). A file found in the
// working directory keeps its relative name.
QString findDataFile(const QString& name);
std::string findDataFile(const std::string& name);

// Where the program writes a file it makes for a "Data/" name (the cube-image
// cache): the working directory's Data/ when it is a world tree (it has xml/),
// else the user's data folder. Never the installation, which may be read-only and is shared by
// every user.
QString writableDataFile(const QString& name);
std::string writableDataFile(const std::string& name);

// The installed data folder. By default it is found from the program's own
// place (<prefix>/bin/velmora → <prefix>/share/velmora), so an installation can
// be moved (a package unpacked into another root still finds its data). Tests
// and tools set it; an empty string returns to the default.
void setInstalledDataFolder(const QString& folder);
QString installedDataFolder();
