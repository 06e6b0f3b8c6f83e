#pragma once

#include "state/provider.h"
#include "state/provider_container.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QToolButton;
class QVBoxLayout;

namespace ravelin {
class WakelockCoordinator;
}

namespace ravelin::platform {
class OneShotTimer;
}

namespace ravelin::ui {
class QrFrameSource;
}

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

class CustomerDisplayView;
class PairingScannerView;

// The camera the pairing view reads codes from; the system's default camera.
extern const state::Provider<std::function<std::unique_ptr<ui::QrFrameSource>()>> pairingCameraProvider;

// A customer display's one full-window screen: the pairing view while no till is
// paired, then the paired till's live sale. It keeps the device awake while shown, and
// while it shows a till it writes the display's sign of life into the till's document
// at once and every 30 seconds. A faint settings button in the top-right corner offers
// the help, unpairing and leaving display mode.
class CustomerDisplayScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kWakeLockReason = QStringLiteral("customer_display");
    static constexpr std::chrono::seconds kHeartbeat{30};

    explicit CustomerDisplayScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~CustomerDisplayScreen() override;

    PairingScannerView* pairingView() const { return pairing_; }
    CustomerDisplayView* displayView() const { return display_; }
    QToolButton* settingsButton() const { return settings_; }
    QDialog* showDisplaySettings();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBody(const std::optional<QString>& tillId);
    void beat();
    void placeSettings();

    state::ProviderContainer& container_;
    std::shared_ptr<WakelockCoordinator> wakelock_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
    PairingScannerView* pairing_ = nullptr;
    CustomerDisplayView* display_ = nullptr;
    ProductThumbnails* thumbnails_ = nullptr;
    QToolButton* settings_ = nullptr;
    std::optional<QString> shownTill_;
    std::unique_ptr<platform::OneShotTimer> heartbeat_;
    state::Subscription tillSubscription_;
    std::vector<state::Subscription> bodySubscriptions_;
};

} // namespace ravelin::pos
