#pragma once

#include "models/sales/sale_alert.h"
#include "platform/one_shot_timer.h"
#include "services/sales/sale_alert_builder.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// How the monitor holds the shared configuration's figures when it schedules: polls at
// least 30 s apart, reminders at least 60 s, the look-back within 0..168 hours, and a
// return of the window polls at most once a minute. The stored values stay as they are.
namespace sales_monitor_limits {
inline constexpr qint64 kLeastPollSeconds = 30;
inline constexpr qint64 kLeastReminderSeconds = 60;
inline constexpr qint64 kMostLookbackHours = 168;
inline constexpr qint64 kLeastResumeSeconds = 60;
// A later poll asks again for the minute before its last request went, so an order
// the store took while that request was answered is never missed.
inline constexpr qint64 kOverlapSeconds = 60;
// A later poll reads page after page up to this many orders.
inline constexpr int kMostOrdersPerPoll = 500;
// An acknowledged alert leaves the list this long after.
inline constexpr int kRemovalSeconds = 30;
} // namespace sales_monitor_limits

// The live sales monitor: while switched on it polls the online store's orders on a
// timer (the in-hours or the out-of-hours interval), raises one alert for each new
// order that took stock from the shop location, with the shop's stock left per line,
// sounds and repeats reminders for online sales, and shares acknowledgements with the
// other devices through the dismissed-alerts collection. A change of any of its
// settings starts it again with no alerts; acknowledged orders stay acknowledged.
// Everything runs on the window's thread.
class SalesMonitorNotifier : public state::Notifier<SalesMonitorState> {
    Q_OBJECT
public:
    ~SalesMonitorNotifier() override;

    SalesMonitorState build(state::Ref& ref) override;

    // One poll at once; nothing while one runs or without a store connection.
    QCoro::Task<> poll();
    void dismissAlert(const QString& alertId);
    void dismissAll();
    void undoAlert(const QString& alertId);
    // On: pending removals stop and the look-back window's dismissed sales come back as
    // dismissed alerts. Off: every dismissed alert leaves 30 s later.
    QCoro::Task<> setShowHidden(bool value);
    // The alerts the monitor holds, newest first, replaced as given.
    void setAlerts(QList<SaleAlert> alerts);

    // Sets the shop's available stock of the variant to the quantity in the online
    // store (a correction), then shows it on every item of the variant in the alert.
    // Fails with "No shop location set", "Shopify not connected", or "Could not find
    // inventory details — check Shopify connection" when the variant's inventory item
    // is neither in the cached catalogue nor found in the store.
    QCoro::Task<> updateAlertItemStock(QString alertId, QString variantId, qint64 quantity);
    // Shows the quantity on the alert's items of the variant, writing nothing.
    void patchAlertItemStock(const QString& alertId, const QString& variantId, qint64 quantity);

    // Stops the repeating chime without acknowledging anything (the shell calls it when
    // the orders or the sales monitor become the active tab).
    void silenceReminders();
    bool remindersSilenced() const { return remindersSilenced_; }
    int reminderCount() const { return reminderCount_; }

    // Books the chosen lines of the sale to the bar instead of the shop: the bar's stock
    // goes down and the shop's back up by each line's quantity, in one adjustment of the
    // online store, then the alert is acknowledged. Gives the shop levels left at 0 that
    // were tracked before, which staff may stop tracking (sales_bar_move.cpp).
    QCoro::Task<QList<ZeroStockShopLevel>> transferSaleToBar(QString alertId, QSet<QString> variantIds);
    QCoro::Task<> deactivateShopLevels(QList<ZeroStockShopLevel> levels);
    // The move of the order ended outside the monitor (the open-work list): no longer
    // under way here, and its alert acknowledged when the sale was moved.
    void barMoveEnded(const QString& orderId, bool moved);

protected:
    void didBuild(state::Ref& ref) override;

private:
    void stop();
    QCoro::Task<> startRunning(int generation);
    void scheduleNextPoll();
    QCoro::Task<> pollNow(int generation);
    QCoro::Task<> reveal();
    // The shop's live stock of the variants; nothing asked without a variant, a shop
    // location or a store connection.
    QCoro::Task<QMap<QString, qint64>> liveShopStock(QStringList variantIds, std::optional<QString> shop);
    QDateTime lookbackStart() const;
    bool inHours() const;
    QDateTime now() const;
    void onResumed();
    bool seen(const QString& orderId) const;
    void applySharedDismissals(const QSet<QString>& orderIds);
    void markDismissed(const QSet<QString>& alertIds, const QDateTime& at);
    void scheduleRemoval(const QString& alertId);
    void removeAlert(const QString& alertId);
    QCoro::Task<> fillUnknownStock();
    const CatalogueVariantIndex& catalogueIndex();
    QCoro::Task<QMap<QString, QString>> inventoryItemsOf(QStringList variantIds);
    void writeShared(std::function<QCoro::Task<>()> write, const char* what);

    // Reminders (sales_monitor_reminders.cpp).
    void newOnlineSale();
    void scheduleReminder();
    void reminderDue();
    void cancelRemindersIfAllAcknowledged();
    bool anyOnlineUnacknowledged() const;

    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
    bool enabled_ = false;
    qint64 interval_ = 120;
    qint64 outOfHoursInterval_ = 1800;
    qint64 lookbackHours_ = 8;
    qint64 reminderInterval_ = 300;
    qint64 reminderMax_ = 3;
    bool remindersEnabled_ = false;
    std::unique_ptr<platform::OneShotTimer> pollTimer_;
    std::unique_ptr<platform::OneShotTimer> reminderTimer_;
    QHash<QString, std::shared_ptr<platform::OneShotTimer>> removalTimers_;
    QSet<QString> seenOrders_;
    // The orders the shared collection holds as dismissed, as it last said; they count as
    // seen, but for an order whose move is under way here.
    QSet<QString> sharedDismissed_;
    // Orders whose move to the bar is under way on this device: their shared
    // acknowledgement, written as the move starts, does not acknowledge them here.
    QSet<QString> movingOrders_;
    int reminderCount_ = 0;
    bool remindersSilenced_ = false;
    std::optional<QDateTime> nextCutOff_;
    // The orders the last poll brought, to tell the new ones of the next.
    QSet<QString> lastReceived_;
    std::optional<QDateTime> lastResumePoll_;
    QMetaObject::Connection lifecycle_;
    CatalogueVariantIndex catalogueIndex_;
};

extern const state::NotifierProvider<SalesMonitorNotifier> salesMonitorProvider;

// The number of alerts not yet dismissed, online and in-store, hidden miniatures too.
extern const state::Provider<int> unreadAlertCountProvider;

} // namespace ravelin
