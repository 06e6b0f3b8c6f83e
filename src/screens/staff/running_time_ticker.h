#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace ravelin::platform {
class OneShotTimer;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::staff {

// Redraws running clock times every 30 seconds while its widget is shown, with no store
// read: it starts when the widget appears and stops when it goes. The timers come from
// the container, so a test steps them with its own clock.
class RunningTimeTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 30'000;

    RunningTimeTicker(QWidget* shown, state::ProviderContainer& container, std::function<void()> onTick);
    ~RunningTimeTicker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();

    QWidget* shown_;
    state::ProviderContainer& container_;
    std::function<void()> onTick_;
    std::unique_ptr<platform::OneShotTimer> timer_;
};

} // namespace ravelin::staff
