/*
 * Collects Qt log messages as lines while a capture object lives, with the program's trace
 * category switched on. The previous message handler is put back and the filter rules are cleared
 * on destruction. The handler appends to the most recently constructed capture.
 */
#include "MessageCapture.h"
#include <QLoggingCategory>
#include <QString>
#include <algorithm>

namespace {
MessageCapture* active = nullptr;
}

MessageCapture::MessageCapture()
{
    // Set before the handler is installed, so the first message it receives finds somewhere to go.
    active = this;
    previous = qInstallMessageHandler(&MessageCapture::handler);
    // The program's trace lines are off by default; tests read them.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.trace=true"));
}

MessageCapture::~MessageCapture()
{
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // A capture that is still alive outside this one receives nothing from now on.
    active = nullptr;
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    if (active)
        active->lines.push_back(msg.toStdString());
}

bool MessageCapture::contains(const std::string& text) const
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool MessageCapture::containsPart(const std::string& part) const
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}
