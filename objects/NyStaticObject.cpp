#include "objects/NyStaticObject.h"
#include "support/DebugLog.h"
#include "support/XmlFile.h"

#include <QDomElement>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The number at the start of an attribute, as strtod reads it, but independent
// of the process locale (Qt switches it to the user's, where "0.5" could read
// as 0): leading blanks and a '+' are skipped; no number at all reads as 0.
std::optional<float> leadingNumber(const QString& text)
{
    const std::string s = text.toStdString();
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double value = 0.0;
    const auto result = std::from_chars(p, end, value);
    // "nan", "inf" and values past the float range are no sizes or heights:
    // they read as 0 like a word, and the caller says so.
    if (result.ec != std::errc() || !std::isfinite(value) ||
        std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

} // namespace

GLState NyStaticObject::passState;

NyStaticObject::~NyStaticObject()
{
    texture.release();
}

int NyStaticObject::distanceOctave(int gridDistance)
{
    if (gridDistance <= 0)
        return -1;
    return std::bit_width(static_cast<unsigned>(gridDistance)) - 1;
}

NyStaticObject::Levels NyStaticObject::sizeLevels(float width, float height)
{
    // The larger extent in whole metres. Sizes below one metre (and nonsense
    // such as negative or enormous values) fall to the ends of the range
    // instead of overflowing the conversion.
    const double larger = std::max<double>(width, height);
    unsigned m = 0;
    if (larger >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        m = static_cast<unsigned>(std::numeric_limits<std::int32_t>::max());
    else if (larger >= 1.0)
        m = static_cast<unsigned>(larger);
    // A kind of 2^k metres first shows on patches whose vertices lie about
    // 2^k cells apart and stays for two coarser levels; never coarser than 10
    // octaves above the finest patch.
    const std::int32_t bits = std::bit_width(m);
    return {bits, std::min(bits - 1 + 3, 10)};
}

void NyStaticObject::configure(float w, float h, const std::string& textureName, float d, float minH, float maxH)
{
    width = w;
    height = h;
    boundingRadius = std::sqrt(2.0 * double(w) * double(w) + double(h) * double(h));
    const Levels levels = sizeLevels(w, h);
    minLevel = levels.minLevel;
    maxLevel = levels.maxLevel;

    texture.release();
    texture.clear();
    if (texture.load(textureName, true))
        texture.upload(2);

    density = d;
    minAltitude = minH;
    maxAltitude = maxH;
    qCDebug(velmoraTrace, "boundingRadius of %s is: %f", name.c_str(), boundingRadius);
}

int NyStaticObject::drawInstance(int)
{
    return 0;
}

std::optional<NyStaticObject::Keys> NyStaticObject::readKeys(const QDomElement& element, const std::string& unnamed)
{
    Keys keys;
    if (element.hasAttribute(QStringLiteral("NAME")))
        keys.name = element.attribute(QStringLiteral("NAME")).toStdString();

    static const char* const required[] = {"WIDTH", "HEIGHT", "DENSITY", "MIN_H", "MAX_H"};
    float* const values[] = {&keys.width, &keys.height, &keys.density, &keys.minAltitude, &keys.maxAltitude};
    for (int i = 0; i < 5; ++i) {
        const QString key = QString::fromLatin1(required[i]);
        if (!element.hasAttribute(key)) {
            qWarning("%s%s %s has no %s and is left out", XmlFile::fileLine(element).c_str(),
                     element.tagName().toLatin1().constData(), keys.name.value_or(unnamed).c_str(), required[i]);
            return std::nullopt;
        }
        const std::optional<float> value = leadingNumber(element.attribute(key));
        if (!value)
            XmlFile::warnValue(element, required[i], "not a finite number, read as 0");
        *values[i] = value.value_or(0.0f);
    }
    keys.texture = element.attribute(QStringLiteral("TEXTURE")).toStdString();
    return keys;
}

void NyStaticObject::applyKeys(const Keys& keys)
{
    if (keys.name)
        name = *keys.name;
    configure(keys.width, keys.height, keys.texture, keys.density, keys.minAltitude, keys.maxAltitude);
}

bool NyStaticObject::readConfig(const QDomElement& element)
{
    const std::optional<Keys> keys = readKeys(element, name);
    if (!keys) {
        if (element.hasAttribute(QStringLiteral("NAME")))
            name = element.attribute(QStringLiteral("NAME")).toStdString();
        return false;
    }
    applyKeys(*keys);
    return true;
}
