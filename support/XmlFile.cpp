#include "support/XmlFile.h"
#include "support/DataPaths.h"
#include "support/DebugLog.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <cmath>
#include <deque>
#include <utility>

namespace {

// Which file each document came from. A QDomElement knows its document but
// not the file, and the readers only see elements; a few recent documents
// are enough, since a world is three files read one after another.
std::deque<std::pair<QDomDocument, QString>>& openedFiles()
{
    static std::deque<std::pair<QDomDocument, QString>> files;
    return files;
}

QString fileOf(const QDomNode& node)
{
    const QDomDocument owner = node.isDocument() ? node.toDocument() : node.ownerDocument();
    for (const auto& [document, path] : openedFiles())
        if (document == owner)
            return path;
    return {};
}

} // namespace

bool XmlFile::openXml(const QString& path)
{
    QFile file(findDataFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Could not open file %s", qPrintable(path));
        return false;
    }
    // Check the file before building a document from it: a broken file must not
    // wipe the one we had, and Qt's DOM builder, once it has failed half-way,
    // can leave other documents' nodes unusable.
    const QByteArray content = file.readAll();
    file.close();
    // A world is a few levels deep; the DOM builder and every walk over it
    // recurse per level, and a file nested a hundred thousand deep takes
    // minutes (or the stack) to build and to free.
    constexpr int maxDepth = 256;
    QXmlStreamReader check(content);
    int depth = 0;
    while (!check.atEnd()) {
        const QXmlStreamReader::TokenType token = check.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth) {
            qWarning("Could not parse file %s: line %lld, column %lld: elements nested more than %d deep",
                     qPrintable(path), static_cast<long long>(check.lineNumber()),
                     static_cast<long long>(check.columnNumber()), maxDepth);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    QDomDocument parsed;
    if (check.hasError()) {
        qWarning("Could not parse file %s: line %lld, column %lld: %s", qPrintable(path),
                 static_cast<long long>(check.lineNumber()), static_cast<long long>(check.columnNumber()),
                 qPrintable(check.errorString()));
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(content, &message, &line, &column)) {
        qWarning("Could not parse file %s: line %d, column %d: %s", qPrintable(path), line, column,
                 qPrintable(message));
        return false;
    }
    document = parsed;
    root = document.documentElement();
    this->path = path;
    auto& files = openedFiles();
    files.emplace_back(document, path);
    if (files.size() > 8)
        files.pop_front();
    return true;
}

QDomNode XmlFile::findNode(const QString& path) const
{
    qsizetype start = 0;
    qsizetype colon = path.indexOf(QLatin1Char(':'));
    QString segment = path.mid(0, colon < 0 ? -1 : colon);

    QDomNode node = root;
    while (!node.isNull()) {
        // The trace is how a misnamed configuration key gets found: it shows
        // every node the walk looked at.
        qCDebug(velmoraTrace, "searching[%s] at node[%s]", qPrintable(segment), qPrintable(node.nodeName()));
        if (node.nodeName() != segment) {
            node = node.nextSibling();
            continue;
        }
        if (colon < 0)
            break;
        start = colon + 1;
        colon = path.indexOf(QLatin1Char(':'), start);
        segment = path.mid(start, colon < 0 ? -1 : colon - start);
        node = node.firstChild();
    }
    return node;
}

void XmlFile::readColour(const QDomElement& element, double& red, double& green, double& blue)
{
    double* const channels[] = {&red, &green, &blue};
    const char* const names[] = {"RED", "GREEN", "BLUE"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        if (!element.hasAttribute(name))
            continue;
        // Colours are kept as floats; beyond a million a channel means nothing
        // to the light, and past the float range it cannot even be stored.
        const double value = number(element, names[i], *channels[i]);
        if (std::fabs(value) <= 1e6)
            *channels[i] = value;
        else
            warnValue(element, names[i], "must be within -1000000 and 1000000; the default is kept");
    }
}

double XmlFile::number(const QDomElement& element, const char* key, double fallback)
{
    const QString name = QString::fromLatin1(key);
    if (!element.hasAttribute(name))
        return fallback;
    bool ok = false;
    const double value = element.attribute(name).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        warnValue(element, key, "not a finite number, read as 0");
        return 0.0;
    }
    return value;
}

bool XmlFile::expectRoot(const char* expected) const
{
    if (root.isNull() || root.tagName() == QLatin1String(expected))
        return true;
    qWarning("%s: the root element is <%s>, expected <%s>; nothing is read from it", qPrintable(path),
             qPrintable(root.tagName()), expected);
    return false;
}

std::string XmlFile::fileLine(const QDomNode& node)
{
    std::string text;
    const QString file = fileOf(node);
    if (!file.isEmpty()) {
        text = file.toStdString();
        if (node.lineNumber() > 0)
            text.append(":").append(std::to_string(node.lineNumber()));
        text += ": ";
    }
    return text;
}

std::string XmlFile::where(const QDomNode& node)
{
    return fileLine(node) + "<" + node.nodeName().toStdString() + ">";
}

void XmlFile::warnValue(const QDomElement& element, const char* key, const char* problem)
{
    const QString value = element.attribute(QString::fromLatin1(key));
    qWarning("%s %s=\"%s\": %s", where(element).c_str(), key, qPrintable(value.left(80)), problem);
}

void XmlFile::warnLowerCaseNames(const QDomElement& element)
{
    if (element.isNull())
        return;
    const auto lower = [](const QString& name) { return name != name.toUpper(); };
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (lower(name))
            qWarning("%s: attribute %s ignored: names are upper case", where(element).c_str(), qPrintable(name));
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (lower(child.tagName()))
            qWarning("%s: element ignored: names are upper case", where(child).c_str());
}

std::string XmlFile::text(const QDomElement& element, const char* key, const std::string& fallback)
{
    const QString name = QString::fromLatin1(key);
    if (!element.hasAttribute(name))
        return fallback;
    return element.attribute(name).toStdString();
}
