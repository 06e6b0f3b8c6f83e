#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::app {

class MainWindow;
enum class ExitAction;

// Stops a stray click from closing or minimising the main window: both are asked
// about first, with a stronger warning during a card payment. One question at a time;
// requests that arrive while it is open are dropped.
class ExitGuard : public QObject {
    Q_OBJECT
public:
    // currentPage gives the page the question is shown over, or null before the
    // first page exists (a close then goes through without a question).
    ExitGuard(MainWindow& window, state::ProviderContainer& container, std::function<QWidget*()> currentPage);

    bool isPrompting() const { return prompting_; }

private:
    void onCloseRequested();
    void onMinimised();
    void ask(ExitAction action, std::function<void(bool)> answer);

    QPointer<MainWindow> window_;
    state::ProviderContainer& container_;
    std::function<QWidget*()> currentPage_;
    bool prompting_ = false;
    bool minimisingItself_ = false;
};

} // namespace ravelin::app
