#pragma once

#include <QWidget>

class QScrollArea;
class QTabWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

class IncomeByMonthSummary;
class ReconcileTab;
class ShopifyTab;
class StripeTab;

// What the shop has taken: the analysis sections and the income by month above the
// Shopify, Stripe and Reconcile tabs, in one vertical scroll. The tab box is 72 % of
// the scroll's height, never less than 320 pixels.
class FinanceSalesHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabsMinimumHeight = 320;
    static constexpr double kTabsShare = 0.72;

    explicit FinanceSalesHistoryScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QScrollArea* scroll() const { return scroll_; }
    QTabWidget* tabs() const { return tabs_; }
    IncomeByMonthSummary* incomeByMonth() const { return income_; }
    ShopifyTab* shopifyTab() const { return shopify_; }
    StripeTab* stripeTab() const { return stripe_; }
    ReconcileTab* reconcileTab() const { return reconcile_; }
    // Where the year-on-year, day-of-week and time-of-day sections stand, in that order;
    // each is put in its slot in a turn of the event loop after the screen is made.
    QWidget* sectionSlot(int position) const;

    // Fetches the daily sales, the sales by channel and the card takings and payouts
    // again, without waiting for any of them.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the section at the position in its slot, then the next in a later turn.
    void addSection(int position);
    void fitTabs();
    void follow();
    // Each view drawn again from what the providers hold now.
    void presentShopify();
    void presentStripe();
    void presentReconcile();
    void presentIncome();

    state::ProviderContainer& container_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QList<QWidget*> slots_;
    QTabWidget* tabs_ = nullptr;
    IncomeByMonthSummary* income_ = nullptr;
    ShopifyTab* shopify_ = nullptr;
    StripeTab* stripe_ = nullptr;
    ReconcileTab* reconcile_ = nullptr;
};

} // namespace ravelin::sales
