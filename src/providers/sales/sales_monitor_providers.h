#pragma once

#include "models/sales/sale_alert.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What the sales monitor holds: its alerts, and what its reminders have done (whether
// they are silenced and how many were given since the last silencing).
struct SalesMonitorState {
    bool remindersSilenced = false;
    int remindersGiven = 0;
    QList<SaleAlert> alerts;

    bool operator==(const SalesMonitorState&) const = default;
};

// The sales monitor. The shell silences its reminders whenever the orders or the
// sales monitor become the active tab.
class SalesMonitorNotifier : public state::Notifier<SalesMonitorState> {
    Q_OBJECT
public:
    SalesMonitorState build(state::Ref& ref) override;
    void silenceReminders();
    // The alerts the monitor shows, newest first.
    void setAlerts(QList<SaleAlert> alerts);

    // Sets the shop's available stock of the variant to the quantity in the online
    // store (a correction), then shows it on every item of the variant in the alert.
    // Fails with "No shop location set", "Shopify not connected", or "Could not find
    // inventory details — check Shopify connection" when the variant's inventory item
    // is neither in the cached catalogue nor found in the store.
    QCoro::Task<> updateAlertItemStock(QString alertId, QString variantId, qint64 quantity);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<SalesMonitorNotifier> salesMonitorProvider;

// The number of sales alerts not yet dismissed: 0 until the monitor keeps alerts.
extern const state::Provider<int> unreadAlertCountProvider;

// The lines of the new-sale alert banner above the shell's content; empty (the banner
// takes no room) until the monitor keeps alerts.
extern const state::Provider<QStringList> salesAlertBannerProvider;

} // namespace ravelin
