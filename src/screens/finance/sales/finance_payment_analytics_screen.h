#pragma once

#include "models/online_store/shopify_payout.h"
#include "providers/sales/payment_rates_provider.h"
#include "state/async_value.h"

#include <QWidget>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::sales {

class FeeRateEditor;
class HistoryList;

// Transaction Fees: the card fees charged on the latest settled payouts, method by
// method, beside the contracted rates, which it adds, edits and removes.
class FinancePaymentAnalyticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinancePaymentAnalyticsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QToolButton* refreshButton() const { return refresh_; }
    QPushButton* addButton() const { return add_; }
    // Opens the rate editor for a new rate (none given) or for the rate.
    FeeRateEditor* openEditor(std::optional<PaymentMethodRate> rate);

private:
    void rebuild();
    void addSummary(QVBoxLayout* column, QWidget* host);
    void addBreakdown(QVBoxLayout* column, QWidget* host);
    void addRates(QVBoxLayout* column, QWidget* host);
    void reload();

    state::ProviderContainer& container_;
    state::AsyncValue<QList<ShopifyPayoutTransaction>> transactions_;
    PaymentRates rates_;
    QToolButton* refresh_ = nullptr;
    ui::ProgressRing* spinner_ = nullptr;
    QPushButton* add_ = nullptr;
    HistoryList* body_ = nullptr;
};

} // namespace ravelin::sales
