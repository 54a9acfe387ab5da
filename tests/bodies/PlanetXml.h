#pragma once
// Planet elements from XML text, for tests.
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// Keeps the document alive as long as the element is used.
struct XmlElement {
    QDomDocument document;
    QDomElement element;

    explicit XmlElement(const std::string& text)
    {
        const bool parsed = static_cast<bool>(document.setContent(QString::fromStdString(text)));
        EXPECT_TRUE(parsed) << text;
        element = document.documentElement();
    }
};
