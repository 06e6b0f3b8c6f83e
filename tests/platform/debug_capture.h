#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace ravelin::test {

// Collects the debug output while it lives, optionally handing each message on to a
// callback as well (a stand-in for a message handler that feeds the log).
class DebugCapture {
public:
    explicit DebugCapture(std::function<void(const QString&)> forward = {});
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const QStringList& messages() const { return messages_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList messages_;
    std::function<void(const QString&)> forward_;
    QtMessageHandler previous_;
};

} // namespace ravelin::test
