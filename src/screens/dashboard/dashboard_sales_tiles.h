#pragma once

#include "screens/dashboard/dashboard_card.h"
#include "utils/sales/order_breakdown.h"

#include <QDate>
#include <QLabel>
#include <QPointer>

#include <chrono>

#include <memory>

class QToolButton;

namespace ravelin::platform {
class OneShotTimer;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// Today's takings online and in the shop. Shown on a later day than its figures were
// read (a till left on overnight), or at local midnight while shown, it reads them again.
class TodaySalesCard : public TileCard {
    Q_OBJECT
public:
    explicit TodaySalesCard(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~TodaySalesCard() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redraw();
    // Reads the figures again when they are of an earlier day, and sets the timer for
    // the coming midnight.
    void checkDay();
    // Says again how old the figures shown are, and does so each half minute while shown.
    void tickAge();

    static constexpr std::chrono::seconds kAgeTickEvery{30};

    state::ProviderContainer& container_;
    std::unique_ptr<platform::OneShotTimer> midnight_;
    std::unique_ptr<platform::OneShotTimer> ageTimer_;
    QPointer<QLabel> age_;
};

// The online store's orders by fulfilment status, over all held or a chosen period,
// with the unfulfilled ones by location.
class OrdersCard : public TileCard {
    Q_OBJECT
public:
    explicit OrdersCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The period menu's quick periods by key ("week", "month", "3month", "6month", "ytd").
    void applyQuickPeriod(const QString& key);
    // A range confirmed in the date-range picker.
    void applyPickedRange(QDate first, QDate last);
    void clearFilter();
    const OrderPeriod& period() const { return period_; }
    QToolButton* periodButton() const { return periodButton_; }

private:
    void redraw();
    void pickDateRange();

    state::ProviderContainer& container_;
    OrderPeriod period_;
    QToolButton* periodButton_ = nullptr;
};

// This period's sales against last year's, with the period chips shared with the sales
// history screen.
class SalesVsLastYearCard : public TileCard {
    Q_OBJECT
public:
    explicit SalesVsLastYearCard(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void redraw();

    state::ProviderContainer& container_;
};

} // namespace ravelin::sales
