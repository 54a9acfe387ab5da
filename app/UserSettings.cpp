/*
 * Converts UserSettings to and from a QSettings store as text, and moves them between the store,
 * the running engine and the window. Reading goes through a Reader that validates each key against
 * a range and records any failure in its ok flag. readLast then uses that flag to accept or drop
 * the whole last position. captureUserSettings takes the live values, writeUserSettings replaces
 * the store's contents, and applyDisplaySettings and restoreLastPosition push stored values back
 * into the engine.
 */
#include "app/UserSettings.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "scene/C3DObject.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

namespace {

// Doubles go in as text with every digit, so a position comes back exactly.
QString number(double v)
{
    // Seventeen significant digits round-trip any double: 0.1 is written as 0.10000000000000001
    // and reads back with the same bits.
    return QString::number(v, 'g', 17);
}

// Reads one stored value at a time; a bad one is reported and left out.
class Reader {
public:
    // Keeps a reference only, so the store must outlive the Reader.
    explicit Reader(QSettings& store)
        : store(store)
    {
    }

    bool has(const char* key) const { return store.contains(QLatin1String(key)); }

    // Clearing ok lets readLast tell afterwards that one of its keys failed, even one read through
    // readNumber.
    void warnBad(const char* key)
    {
        qWarning("Settings file %s: %s has the unusable value '%s'; the default is used", qPrintable(store.fileName()),
                 key, qPrintable(store.value(QLatin1String(key)).toString()));
        ok = false;
    }

    // Only the exact words true and false count; "1" or "yes" warns and leaves out unchanged.
    void readBool(const char* key, bool& out)
    {
        if (!has(key))
            return;
        const QString text = store.value(QLatin1String(key)).toString();
        if (text == QLatin1String("true"))
            out = true;
        else if (text == QLatin1String("false"))
            out = false;
        else
            warnBad(key);
    }

    // A missing key leaves out untouched with no warning. Text that does not parse, NaN, infinity
    // or a value outside [low, high] warns instead. For example, a fieldOfView of 120 against
    // 10..90 keeps 45.
    void readNumber(const char* key, double low, double high, double& out)
    {
        if (!has(key))
            return;
        bool parsed = false;
        const double v = store.value(QLatin1String(key)).toString().toDouble(&parsed);
        if (parsed && std::isfinite(v) && v >= low && v <= high)
            out = v;
        else
            warnBad(key);
    }

    void readInt(const char* key, int low, int high, int& out)
    {
        if (!has(key))
            return;
        bool parsed = false;
        // toInt rejects "2.5" outright rather than truncating it, so that value warns.
        const int v = store.value(QLatin1String(key)).toString().toInt(&parsed);
        if (parsed && v >= low && v <= high)
            out = v;
        else
            warnBad(key);
    }

    // Space-separated finite numbers, exactly `count` of them, each within ±limit.
    bool readNumbers(const char* key, int count, double limit, double* out)
    {
        // Unlike the other readers, a missing key reads as zero parts and warns. On failure out
        // may already be partly overwritten.
        const QStringList parts =
            store.value(QLatin1String(key)).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != count) {
            warnBad(key);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            bool parsed = false;
            out[i] = parts[i].toDouble(&parsed);
            if (!parsed || !std::isfinite(out[i]) || std::abs(out[i]) > limit) {
                warnBad(key);
                return false;
            }
        }
        return true;
    }

    QSettings& store;
    bool ok = true;
};

// Where a flight can be: anything farther than a light year from the body is a
// damaged file, not a flight.
constexpr double placeLimit = 1e16;
// Bounds last/speed in both directions, since a negative speed is stored as well.
constexpr double speedOfLight = 300000000.0;

std::optional<LastPosition> readLast(Reader& in)
{
    if (!in.has("last/world"))
        return std::nullopt;
    // Resets ok so that only the keys read below decide whether the position is kept, then ANDs
    // the earlier state back in.
    const bool before = in.ok;
    in.ok = true;
    LastPosition last;
    last.world = in.store.value(QStringLiteral("last/world")).toString();
    last.body = in.store.value(QStringLiteral("last/body")).toString();
    double place[3], q[4];
    const bool placeOk = in.readNumbers("last/place", 3, placeLimit, place);
    const bool turnOk = in.readNumbers("last/orientation", 4, 2.0, q);
    in.readNumber("last/speed", -speedOfLight, speedOfLight, last.speed);
    // Julian dates the calendar handles: 4713 BC to far beyond any flight.
    in.readNumber("last/date", 0.0, 1e8, last.julianDate);
    // The orientation is normalised before use. For example, 0 0 0 2 has a norm of 2 and becomes 0
    // 0 0 1. A norm under 1e-6 is rejected because the division would blow up.
    const double norm = turnOk ? std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]) : 0.0;
    if (turnOk && norm < 1e-6)
        in.warnBad("last/orientation");
    // A present but empty last/world also drops the position.
    const bool good = in.ok && placeOk && turnOk && norm >= 1e-6 && !last.world.isEmpty();
    in.ok = before && in.ok;
    if (!good)
        return std::nullopt; // half a position is no position
    last.place = Vector3d(place[0], place[1], place[2]);
    last.orientation = CDoubleQuaternion(q[0] / norm, q[1] / norm, q[2] / norm, q[3] / norm);
    return last;
}

} // namespace

QString userSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/velmora/velmora.ini");
}

UserSettings readUserSettings(QSettings& store)
{
    UserSettings s;
    // A damaged or unreadable file yields all defaults; nothing in it is read.
    if (store.status() == QSettings::FormatError) {
        qWarning("Settings file %s is damaged and is ignored", qPrintable(store.fileName()));
        return s;
    }
    if (store.status() == QSettings::AccessError) {
        qWarning("Settings file %s cannot be read and is ignored", qPrintable(store.fileName()));
        return s;
    }
    // An empty store is a first start, which returns defaults without a warning.
    if (store.allKeys().isEmpty())
        return s; // the first start
    bool parsed = false;
    // A missing version or any version other than userSettingsVersion discards the whole file.
    const int version = store.value(QStringLiteral("version")).toString().toInt(&parsed);
    if (!parsed || version != userSettingsVersion) {
        qWarning("Settings file %s is from another version of Velmora and is ignored", qPrintable(store.fileName()));
        return s;
    }
    Reader in(store);
    // The geometry bytes are not checked here; they are checked only when the window restores
    // them.
    s.windowGeometry = store.value(QStringLiteral("window/geometry")).toByteArray();
    in.readBool("window/fullScreen", s.fullScreen);
    in.readInt("view/minQuality", 0, 5, s.minQuality);
    in.readBool("view/qualityLocked", s.qualityLocked);
    in.readNumber("view/fieldOfView", 10.0, 90.0, s.fieldOfView);
    in.readBool("view/fog", s.fogEnabled);
    in.readNumber("view/fogDistance", 1.0, 1e7, s.fogDistance);
    in.readBool("stereo/on", s.stereo);
    in.readNumber("stereo/eyeSeparation", 0.02, 1.0, s.eyeSeparation);
    in.readNumber("stereo/screenDistance", 0.1, 10.0, s.screenDistance);
    s.last = readLast(in);
    return s;
}

void writeUserSettings(QSettings& store, const UserSettings& s)
{
    // Clearing first removes the last/ keys of an earlier run when s.last is empty, so a stale
    // position cannot survive.
    store.clear();
    store.setValue(QStringLiteral("version"), userSettingsVersion);
    store.setValue(QStringLiteral("window/geometry"), s.windowGeometry);
    store.setValue(QStringLiteral("window/fullScreen"), s.fullScreen);
    store.setValue(QStringLiteral("view/minQuality"), s.minQuality);
    store.setValue(QStringLiteral("view/qualityLocked"), s.qualityLocked);
    // Doubles go through number() for exact round trips, while bools and ints go through QVariant,
    // which readBool and readInt parse back.
    store.setValue(QStringLiteral("view/fieldOfView"), number(s.fieldOfView));
    store.setValue(QStringLiteral("view/fog"), s.fogEnabled);
    store.setValue(QStringLiteral("view/fogDistance"), number(s.fogDistance));
    store.setValue(QStringLiteral("stereo/on"), s.stereo);
    store.setValue(QStringLiteral("stereo/eyeSeparation"), number(s.eyeSeparation));
    store.setValue(QStringLiteral("stereo/screenDistance"), number(s.screenDistance));
    if (s.last) {
        const LastPosition& l = *s.last;
        store.setValue(QStringLiteral("last/world"), l.world);
        store.setValue(QStringLiteral("last/body"), l.body);
        store.setValue(QStringLiteral("last/place"),
                       QStringList{number(l.place.x), number(l.place.y), number(l.place.z)}.join(' '));
        store.setValue(QStringLiteral("last/orientation"),
                       QStringList{number(l.orientation.x), number(l.orientation.y), number(l.orientation.z),
                                   number(l.orientation.w)}
                           .join(' '));
        store.setValue(QStringLiteral("last/speed"), number(l.speed));
        store.setValue(QStringLiteral("last/date"), number(l.julianDate));
    }
    // Failures only show in status() after sync.
    store.sync();
    // The settings are gone otherwise: say so rather than end as if saved.
    if (store.status() != QSettings::NoError)
        qWarning("Settings file %s could not be written: the settings are not saved", qPrintable(store.fileName()));
}

UserSettings captureUserSettings(const NyGameEngine& engine, const NyVelmora& window)
{
    UserSettings s;
    // Full screen is remembered on its own: the geometry to return to is the
    // window's normal one.
    s.fullScreen = window.inFullScreen();
    // Holds the normal geometry even while full screen, so the next start does not open with a
    // screen-sized window.
    s.windowGeometry = window.normalWindowGeometry();
    s.minQuality = engine.minQuality;
    s.qualityLocked = engine.qualityLocked;
    s.fieldOfView = engine.fieldOfView;
    s.fogEnabled = engine.fogEnabled;
    s.fogDistance = engine.fogDistance;
    s.stereo = engine.stereo;
    s.eyeSeparation = engine.eyeSeparation;
    s.screenDistance = engine.screenDistance;
    // No player or no loaded world leaves last empty, and main then keeps the previous run's
    // position.
    if (engine.worldLoaded && engine.player) {
        LastPosition l;
        l.world = engine.worldFile;
        // A player without a parent stores an empty body, which restoreLastPosition turns back
        // into a null parent.
        l.body = engine.player->parent ? QString::fromStdString(engine.player->parent->name) : QString();
        l.place = engine.player->position;
        l.orientation = engine.player->orientation;
        l.speed = engine.player->speed;
        l.julianDate = engine.julianDate;
        s.last = l;
    }
    return s;
}

void applyDisplaySettings(const UserSettings& s, NyGameEngine& engine)
{
    engine.minQuality = s.minQuality;
    // currentQuality is only ever raised to the minimum here, never lowered.
    engine.currentQuality = std::max(engine.currentQuality, s.minQuality);
    engine.qualityLocked = s.qualityLocked;
    engine.fieldOfView = s.fieldOfView;
    engine.fogEnabled = s.fogEnabled;
    // fogDistance is narrowed to float, so the engine's value can differ slightly from the stored
    // double.
    engine.fogDistance = float(s.fogDistance);
    engine.stereo = s.stereo;
    engine.eyeSeparation = s.eyeSeparation;
    engine.screenDistance = s.screenDistance;
}

bool restoreLastPosition(const LastPosition& last, NyGameEngine& engine)
{
    if (!engine.player)
        return false;
    C3DBase* body = nullptr;
    if (!last.body.isEmpty()) {
        // findBody is tried first; the loop over each planet's terrain areas only fills body while
        // it is still null, so the first match wins.
        body = engine.system.findBody(last.body.toStdString());
        // Right after a warp to a terrain area the player rides with the
        // area until the next frame hands it to the planet.
        for (C3DBase* planet : engine.system.children)
            for (C3DBase* area : planet->children)
                if (!body && area->name == last.body.toStdString())
                    body = area;
        if (!body) {
            qWarning("The last position was at %s, which this world does not have", qPrintable(last.body));
            return false;
        }
    }
    // An empty last.body leaves parent null, so place is taken in the frame of no body.
    engine.player->parent = body;
    engine.player->position = last.place;
    engine.player->orientation = last.orientation;
    engine.player->speed = last.speed;
    engine.julianDate = last.julianDate;
    // As after a warp: the terrain below starts coarse and refines.
    engine.currentQuality = engine.minQuality;
    return true;
}
