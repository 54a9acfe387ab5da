/*
 * Computes and checks the keys that decide when a body's six cached cube pictures must go.
 * refreshCubeCaches reads the planet list and hashes each named PLANET or STAR element, with the
 * files it names, through cubeCacheKey and addElement. It compares the result with the stored key
 * file, and on a mismatch removes the pictures and writes the new key. Engine paths lose their
 * leading "Data/" so they can be joined to the data root.
 */
#include "tools/databuilder/CubeCache.h"

#include "bodies/NyPlanet.h"
#include "tools/databuilder/OutputFiles.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QFile>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

#ifndef VELMORA_CUBE_CODE_HASH
#define VELMORA_CUBE_CODE_HASH ""
#endif

namespace {

// "Data/cubemaps/..." as the engine names it, relative to the data folder.
std::string underData(const std::string& enginePath)
{
    const std::string prefix = "Data/";
    // rfind from position 0 can only match at the start, so only a leading "Data/" is stripped.
    return enginePath.rfind(prefix, 0) == 0 ? enginePath.substr(prefix.size()) : enginePath;
}

// The element as text that does not depend on attribute order or layout,
// with the bytes of the files it names.
void addElement(QCryptographicHash& hash, const QDomElement& element, const fs::path& dataRoot)
{
    // Only the tag, the attributes and the child elements enter the hash; the element's text
    // content does not.
    hash.addData(QByteArray("<") + element.tagName().toUtf8());
    const QDomNamedNodeMap map = element.attributes();
    std::vector<std::pair<QString, QString>> attributes;
    for (int n = 0; n < map.count(); ++n) {
        const QDomAttr a = map.item(n).toAttr();
        attributes.emplace_back(a.name(), a.value());
    }
    // Sorting by name, then by value, makes the key independent of attribute order in the file.
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [name, value] : attributes) {
        hash.addData(QByteArray(" ") + name.toUtf8() + "=\"" + value.toUtf8() + "\"");
        if (value.startsWith(QLatin1String("Data/"))) {
            // mid(5) drops the "Data/" prefix. The size goes in before the bytes so a file's
            // contents cannot be confused with the text that follows them.
            const Bytes bytes = readFileBytes(dataRoot / value.mid(5).toStdString());
            const QByteArray size = QByteArray::number(qulonglong(bytes.size()));
            hash.addData(QByteArray(" file ") + size + " ");
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        }
    }
    hash.addData(QByteArray(">"));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        addElement(hash, child, dataRoot);
    // The closing mark ends each element's children, so moving a child under another parent
    // changes the key.
    hash.addData(QByteArray("</>"));
}

} // namespace

const char* cubeCodeHash()
{
    return VELMORA_CUBE_CODE_HASH;
}

std::string cubeCacheKey(const QDomElement& body, const fs::path& dataRoot, int version)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The version and the code hash come first, so changing either one changes the key of every
    // body.
    hash.addData(QByteArray("cube pictures ") + QByteArray::number(version) + " " + cubeCodeHash() + "\n");
    addElement(hash, body, dataRoot);
    return hash.result().toHex().toStdString();
}

std::string cubeKeyFile(const std::string& bodyName)
{
    // "...<name>cube00.jpg" becomes "...<name>cube.key".
    std::string path = underData(NyPlanet::cubeCachePathOf(bodyName, 0));
    // Relies on the face 0 path ending in 00.jpg.
    path.resize(path.size() - std::string("00.jpg").size());
    return path + ".key";
}

int removeCubePictures(const fs::path& dataRoot, const std::string& bodyName)
{
    int removed = 0;
    for (int face = 0; face < 6; ++face) {
        std::error_code ec;
        // The error_code overload turns a missing or unremovable file into false instead of
        // throwing, so only files actually removed are counted.
        removed += fs::remove(dataRoot / underData(NyPlanet::cubeCachePathOf(bodyName, face)), ec) ? 1 : 0;
    }
    return removed;
}

std::vector<std::string> refreshCubeCaches(const fs::path& dataRoot, const fs::path& planetsXml)
{
    std::vector<std::string> cleared;
    QFile file(QString::fromStdString(planetsXml.string()));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return cleared;
    OutputFiles keys(dataRoot);
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("PLANET") && e.tagName() != QLatin1String("STAR"))
            continue;
        // A body without a name gets one only when the engine reads the list.
        const std::string name = e.attribute(QStringLiteral("NAME")).toStdString();
        if (name.empty())
            continue;
        // The key file holds the key plus a newline, and the comparison includes that newline.
        const std::string key = cubeCacheKey(e, dataRoot) + "\n";
        const std::string keyFile = cubeKeyFile(name);
        const Bytes stored = readFileBytes(dataRoot / keyFile);
        if (std::string(stored.begin(), stored.end()) == key)
            continue;
        // Pictures without a key, or with another one, may come from other inputs.
        removeCubePictures(dataRoot, name);
        keys.put(keyFile, Bytes(key.begin(), key.end()));
        cleared.push_back(name);
    }
    return cleared;
}
