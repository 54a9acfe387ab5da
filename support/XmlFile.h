#pragma once
// Access to the engine's XML configuration files: open and parse a file, find an
// element by a colon-separated path of element names, read an RGB colour.
//
// One XmlFile is reused for several files in turn. A failed open keeps the
// document that was loaded before, so later lookups quietly search that one and
// the caller falls back to its defaults.
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>

#include <string>

class XmlFile {
public:
    // Reads and parses the file. On failure warns "Could not open file %s" or
    // "Could not parse file %s" and returns false, leaving the previous document.
    bool openXml(const QString& path);

    // "A:B:C" finds element C below B below the root element A. At each level
    // only the first element with the segment's name is followed; every node
    // visited is traced. Returns a null node when nothing matches.
    QDomNode findNode(const QString& path) const;

    // Replaces red/green/blue by the element's RED, GREEN, BLUE attributes where
    // present; missing attributes keep the caller's defaults. A value that is not
    // a number reads as 0. A null element changes nothing.
    static void readColour(const QDomElement& element, double& red, double& green, double& blue);

    // An attribute as a number or as text; `fallback` when the attribute is
    // missing. A number that does not parse reads as 0.
    static double number(const QDomElement& element, const char* key, double fallback);
    static std::string text(const QDomElement& element, const char* key, const std::string& fallback = {});

    QDomDocument document;
    QDomElement root;
};
