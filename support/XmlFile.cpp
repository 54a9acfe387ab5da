#include "support/XmlFile.h"
#include "support/DataPaths.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtGlobal>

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
    QXmlStreamReader check(content);
    while (!check.atEnd())
        check.readNext();
    QDomDocument parsed;
    if (check.hasError() || !parsed.setContent(content)) {
        qWarning("Could not parse file %s", qPrintable(path));
        return false;
    }
    document = parsed;
    root = document.documentElement();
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
        qWarning("searching[%s] at node[%s]", qPrintable(segment), qPrintable(node.nodeName()));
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
        if (element.hasAttribute(name))
            *channels[i] = element.attribute(name).toDouble();
    }
}

double XmlFile::number(const QDomElement& element, const char* key, double fallback)
{
    const QString name = QString::fromLatin1(key);
    if (!element.hasAttribute(name))
        return fallback;
    return element.attribute(name).toDouble();
}

std::string XmlFile::text(const QDomElement& element, const char* key, const std::string& fallback)
{
    const QString name = QString::fromLatin1(key);
    if (!element.hasAttribute(name))
        return fallback;
    return element.attribute(name).toStdString();
}
