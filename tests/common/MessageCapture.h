#pragma once
// Collects everything sent to qDebug/qWarning while an instance lives, so tests
// can assert on the exact warning texts. Not thread-safe; one instance at a time.
#include <QtGlobal>
#include <string>
#include <vector>

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<std::string>& messages() const { return lines; }
    bool contains(const std::string& text) const; // exact match of one message
    bool containsPart(const std::string& part) const; // substring of any message
    void clear() { lines.clear(); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString&);
    std::vector<std::string> lines;
    QtMessageHandler previous = nullptr;
};
