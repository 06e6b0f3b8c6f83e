#pragma once

#include "models/pos/pos_live_models.h"
#include "platform/one_shot_timer.h"
#include "screens/customer_display/pos_display_branding.h"

#include <QDateTime>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

// What the display shows for the till's document at a moment: a till that stopped
// writing falls back on its own (a paid or selling sale to the welcome view, a payment
// to the selling view).
enum class DisplayMode { welcome, selling, payment, paid };

inline constexpr qint64 kPaidStaleSeconds = 60;
inline constexpr qint64 kPaymentStaleSeconds = 120;
inline constexpr qint64 kSellingStaleSeconds = 300;
inline constexpr qint64 kScreenSaverAfterSeconds = 300;

DisplayMode displayModeFor(const std::optional<PosLiveSession>& session, const QDateTime& now);

// The time and timers the display's views run on.
struct DisplayClock {
    std::function<QDateTime()> now;
    platform::OneShotTimerFactory timers;
};

// The shop's welcome: the brand colour, the logo (or a shop-front icon), the shop's name
// and "Welcome".
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(const PosDisplayBranding& branding, QWidget* parent = nullptr);
    void setBranding(const PosDisplayBranding& branding);

private:
    QLabel* picture_ = nullptr;
    QLabel* name_ = nullptr;
};

// Black, with the logo at half strength (or the shop's name, dim) drifting across the
// screen: every 40 ms each coordinate moves 0.0016 of the way and turns at the edges.
class ScreenSaverView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{40};

    ScreenSaverView(const PosDisplayBranding& branding, const platform::OneShotTimerFactory& timers,
        QWidget* parent = nullptr);
    void setBranding(const PosDisplayBranding& branding);

    // The position as fractions of the free room, 0 at the left or top.
    double x() const { return x_ / double(kWhole); }
    double y() const { return y_ / double(kWhole); }
    int xDirection() const { return dx_; }
    int yDirection() const { return dy_; }
    void tick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Positions in ten-thousandths, so that the turns fall on whole ticks.
    static constexpr int kWhole = 10'000;
    static constexpr int kStep = 16;

    void schedule();
    void place();

    QLabel* content_ = nullptr;
    std::unique_ptr<platform::OneShotTimer> timer_;
    int x_ = 1'500;
    int y_ = 2'000;
    int dx_ = 1;
    int dy_ = 1;
};

// The paired till's live face: the view the document and its age call for, chosen
// again on every document, every branding change and every 10 seconds. A view that
// stays the same for the same sale is updated in place, so what the customer is typing
// stays; the welcome view gives way to the screen saver after five minutes.
class CustomerDisplayView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefresh{10};

    CustomerDisplayView(PosDisplayBranding branding, DisplayClock clock, ProductThumbnails* thumbnails,
        std::function<void(const QString&)> onCustomerEmail, std::function<void()> onRequestPrint,
        QWidget* parent = nullptr);
    ~CustomerDisplayView() override;

    void setSession(const std::optional<PosLiveSession>& session);
    void setBranding(const PosDisplayBranding& branding);
    // Chooses the view for now.
    void refresh();

    DisplayMode mode() const { return mode_; }
    bool showsScreenSaver() const { return screenSaver_; }
    QWidget* current() const { return current_; }

private:
    void scheduleRefresh();
    void present(QWidget* view);

    PosDisplayBranding branding_;
    DisplayClock clock_;
    ProductThumbnails* thumbnails_;
    std::function<void(const QString&)> onCustomerEmail_;
    std::function<void()> onRequestPrint_;
    std::optional<PosLiveSession> session_;
    std::optional<QDateTime> welcomeSince_;
    std::unique_ptr<platform::OneShotTimer> refresh_;
    DisplayMode mode_ = DisplayMode::welcome;
    bool screenSaver_ = false;
    // The sale the view on screen was made for.
    std::optional<QString> shownSession_;
    QWidget* current_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace ravelin::pos
