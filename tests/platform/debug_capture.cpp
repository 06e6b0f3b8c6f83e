/*
 * Sends Qt's messages to the capture that active points at, because a Qt message handler is a
 * plain function with no object of its own; the earlier handler returns when the capture ends.
 */
#include "debug_capture.h"

namespace ravelin::test {

namespace {

DebugCapture* active = nullptr;

} // namespace

DebugCapture::DebugCapture(std::function<void(const QString&)> forward) : forward_(std::move(forward))
{
    active = this;
    previous_ = qInstallMessageHandler(&DebugCapture::handle);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void DebugCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (!active)
        return;
    active->messages_.append(message);
    if (active->forward_)
        active->forward_(message);
}

} // namespace ravelin::test
