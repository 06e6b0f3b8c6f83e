#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace ravelin {

class WakelockCoordinator;

// Watches a till for idleness while any till screen is open: keeps the display awake,
// clears the selected staff user once after 600 seconds without interaction, and
// stands down after 720 seconds (or when the last till screen closes before the user
// was cleared). A payment in progress counts as interaction.
class TillIdleController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickSeconds = 20;
    static constexpr int kClearAfterSeconds = 600;
    static constexpr int kStandDownAfterSeconds = 720;
    static inline const QString kReason = QStringLiteral("till_idle");

    struct Hooks {
        std::function<QDateTime()> now;
        std::function<bool()> paymentBusy;
        std::function<bool()> userSelected;
        std::function<void()> clearUser;
    };

    TillIdleController(std::shared_ptr<WakelockCoordinator> wakelock, Hooks hooks);
    ~TillIdleController() override;

    void arm();
    void disarm();
    void registerInteraction();

    bool isActive() const { return active_; }
    bool isTicking() const { return ticker_.isActive(); }
    int armCount() const { return armCount_; }

    // One tick of the watch; the ticker calls it every 20 seconds.
    void onTick();

private:
    void standDown();
    void enableWakelock();

    std::shared_ptr<WakelockCoordinator> wakelock_;
    Hooks hooks_;
    int armCount_ = 0;
    bool active_ = false;
    bool wakelockHeld_ = false;
    bool userCleared_ = false;
    QDateTime lastInteraction_;
    QTimer ticker_;
};

} // namespace ravelin
