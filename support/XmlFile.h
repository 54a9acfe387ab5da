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
    // missing. A number that does not parse reads as 0, and so does "nan" or
    // "inf": Qt would take those as numbers, and nothing downstream can draw
    // or orbit with them. Either case is reported with file, line and key.
    static double number(const QDomElement& element, const char* key, double fallback);
    // The largest length (metres) a world may give: radii, orbits, ring radii,
    // atmospheres, altitudes. 1e15 m is far beyond any solar system, and keeps
    // squares, sums and float copies of every position finite.
    static constexpr double maxLength = 1e15;
    static std::string text(const QDomElement& element, const char* key, const std::string& fallback = {});

    // False (with a warning naming the file) when the open document's root
    // element is not `expected`; the lookups below it would all come back empty.
    bool expectRoot(const char* expected) const;

    // "file:line: <TAG>" for a node of a document this class opened, "<TAG>" for
    // any other: the start of every warning about a value in a configuration.
    static std::string where(const QDomNode& node);
    // "file:line: " for a node of a document this class opened, "" for any
    // other: puts the place in front of a warning whose text is fixed.
    static std::string fileLine(const QDomNode& node);
    // Warns "file:line: <TAG> KEY="value": problem".
    static void warnValue(const QDomElement& element, const char* key, const char* problem);
    // Warns about attributes and child elements written in lower case: names
    // are matched exactly, so such a key is silently ignored otherwise.
    static void warnLowerCaseNames(const QDomElement& element);

    QDomDocument document;
    QDomElement root;
    QString path; // the file `document` came from
};
