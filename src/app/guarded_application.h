#pragma once

#include <QApplication>

namespace ravelin::app {

// The application object. An exception that escapes an event handler is written to
// the crash log and the event counts as handled, so the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ravelin::app
