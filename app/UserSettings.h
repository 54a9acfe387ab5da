#pragma once
// What the program remembers between runs (QSettings, the user's
// ~/.config/velmora/velmora.ini): the window, the display settings the keys
// change, and where the flight was when the program ended, which the next start
// offers as "Continue where I left".
//
// The file is outside input. One that does not parse, or was written by another
// version, is ignored as a whole with a warning; a single value that is out of
// range or not a number keeps its default, with a warning naming the file and
// the key. Nothing in it can stop the program from starting.
#include "scene/CDoubleQuaternion.h"
#include "scene/Vector3d.h"

#include <QByteArray>
#include <QString>

#include <optional>

class NyGameEngine;
class NyVelmora;
class QSettings;

// Raised when what is stored changes meaning; older files are then ignored.
inline constexpr int userSettingsVersion = 1;

struct LastPosition {
    QString world; // the world file the flight was in
    QString body; // the body the player rode with; empty: none
    Vector3d place; // in that body's frame
    CDoubleQuaternion orientation;
    double speed = 0.0; // m/s
    double julianDate = 2451545.0;

    bool operator==(const LastPosition&) const = default;
};

struct UserSettings {
    QByteArray windowGeometry; // QWidget::saveGeometry
    bool fullScreen = false;
    int minQuality = 0;
    bool qualityLocked = false;
    double fieldOfView = 45.0;
    bool fogEnabled = true;
    double fogDistance = 40000.0;
    bool stereo = false;
    double eyeSeparation = 0.1;
    double screenDistance = 4.0;
    std::optional<LastPosition> last;

    bool operator==(const UserSettings&) const = default;
};

// The settings in `store`; defaults when it is empty, damaged or from another
// version (the last two warn).
UserSettings readUserSettings(QSettings& store);
void writeUserSettings(QSettings& store, const UserSettings& settings);

// The user's settings file.
QString userSettingsFile();

// What the running program would save. The last position is taken only once
// the world is loaded.
UserSettings captureUserSettings(const NyGameEngine& engine, const NyVelmora& window);
// The display settings (not the window, not the position).
void applyDisplaySettings(const UserSettings& settings, NyGameEngine& engine);
// Puts the player back where it was. False, with a warning, when the body is
// not in the loaded world.
bool restoreLastPosition(const LastPosition& last, NyGameEngine& engine);
