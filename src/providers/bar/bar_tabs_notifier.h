#pragma once

#include "models/bar/bar_tab_write_off.h"
#include "models/bar/sale_completion_progress.h"
#include "models/online_store/draft_order.h"
#include "providers/ordered_box_writer.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class ShopifyDraftOrdersApi;
class TurnQueue;

// Held while one action ends a tab; the tab is free for the next once it goes.
class TabEndingClaim {
public:
    TabEndingClaim(std::shared_ptr<QSet<QString>> held, QString localId);
    ~TabEndingClaim();
    TabEndingClaim(const TabEndingClaim&) = delete;
    TabEndingClaim& operator=(const TabEndingClaim&) = delete;

private:
    std::shared_ptr<QSet<QString>> held_;
    QString localId_;
};

// The open bar tabs of the whole program: online-store draft orders tagged "bar-tab",
// each named on this device by its local id for as long as the list holds it. A tab
// opened here lives on this device only (its id is its local id) until its first line
// creates it in the store.
//
// The list is kept in the box "bar_tabs" (key "data", written whole after every
// change, in order, off the UI thread) and merged with the store's open tabs. Changes
// another device must see write a new change signal; a signal that this device did
// not write makes it refresh. The list is loaded again, with new local ids for the
// store's tabs, whenever the online-store client changes.
//
// Order of the list: the tabs on this device only, then tabs created here that the
// store does not list yet, then the store's tabs in the store's order.
class BarTabsNotifier : public state::Notifier<state::AsyncValue<QList<DraftOrder>>> {
    Q_OBJECT
public:
    using Lines = QList<DraftOrderLineItem>;

    static inline const QString kBox = QStringLiteral("bar_tabs");
    static inline const QString kDataKey = QStringLiteral("data");
    // A tab created here stays in the list through refreshes that do not show it yet
    // for this long (exactly this long stays).
    static constexpr qint64 kRecentlyCreatedSeconds = 120;
    static inline const QString kLocalOnlyMessage =
        QStringLiteral("Cannot complete a local-only tab — no Shopify order exists.");
    static inline const QString kNotConnectedMessage =
        QStringLiteral("The online store is not connected: set it up in Settings first.");
    static inline const QString kNoBarLocationMessage = QStringLiteral("The Bar location must be set in Settings first.");
    // A write-off waiting to be stored is kept in the box under this prefix and its id,
    // as the text of its stored map, from before its tab is closed until it is stored.
    static inline const QString kPendingWriteOffPrefix = QStringLiteral("write_off.");
    static inline const QString kEndingUnderWayMessage =
        QStringLiteral("This tab is already being closed \u2014 wait for that to finish.");

    BarTabsNotifier();
    ~BarTabsNotifier() override;

    state::AsyncValue<QList<DraftOrder>> build(state::Ref& ref) override;

    // Reloads from the store, keeping the local id of every tab already listed. A
    // failure becomes the error state (the box keeps its last list). Asked while the
    // first load is under way, it runs once that load is done.
    QCoro::Task<> refresh();

    // A new tab on this device only, appended to the list.
    QCoro::Task<DraftOrder> openTab(std::optional<QString> tabName);
    // A new tab with these lines, created in the store in one call under the staff user
    // selected now (without lines, a tab on this device only), appended to the list.
    QCoro::Task<DraftOrder> openTabWithLines(std::optional<QString> tabName, Lines lines);
    // One more unit (or the quantity) of the variant; on a tab that is on this device
    // only, the first line creates the tab in the store.
    QCoro::Task<> addItem(QString localId, QString variantId, qint64 quantity = 1);
    // A free-priced line of its own, never merged with another.
    QCoro::Task<> addCustomItem(QString localId, QString title, double unitPrice);
    // 0 or less removes the variant's lines.
    QCoro::Task<> updateItemQty(QString localId, QString variantId, qint64 quantity);
    // Below 1 removes the line.
    QCoro::Task<> updateCustomItemQty(QString localId, QString lineId, qint64 quantity);
    QCoro::Task<> removeItem(QString localId, QString variantId);
    QCoro::Task<> removeCustomItem(QString localId, QString lineId);
    QCoro::Task<> renameTab(QString localId, QString tabName);
    // Deletes the tab, in the store first when it is there.
    QCoro::Task<> deleteTab(QString localId);

    // --- Ending a tab as a paid online-store order (bar_tab_completion.cpp) ---
    // The tab paid here, completed and fulfilled from the bar's location held now; it
    // leaves the list once the store has completed its order. Gives the order's name.
    // With `charged`, the draft must still hold what the payment charged.
    QCoro::Task<QString> completeWithPayment(QString localId, std::optional<ChargedTab> charged = std::nullopt);
    // The tab paid on the store's own terminal, closed at no value from the bar's
    // location. Gives the order's name.
    QCoro::Task<QString> finaliseTab(QString localId);
    // A tab whose order was finished outside these operations (the sale road resuming a
    // payment whose completion stopped part-way): off the list, and the change signalled.
    void dropCompletedTab(const QString& localId);

    // --- A tab's payment kept beside the journal (bar_tab_completion.cpp) ---
    // The journal entry of a tab's payment, as its text, kept under this prefix and the
    // tab's draft-order id from before its completion is sent until the payment ends:
    // a payment whose entry in the journal is lost or damaged is found again from it.
    static inline const QString kKeptPaymentPrefix = QStringLiteral("payment.");
    // Resumes once it is on disk; throws BoxError when it could not be written (and
    // Error when the box is not open), so the completion is not sent without it.
    QCoro::Task<> keepPayment(QString draftOrderId, QByteArray entry);
    void dropPayment(const QString& draftOrderId);
    // By draft-order id; read from the box without building the tabs.
    static QHash<QString, QByteArray> keptPayments(state::ProviderContainer& container);

    // Waits until every box write asked for so far is done.
    void waitForSaves() { writer_.waitForDone(); }

    // The tab as the store holds it once its line changes still on their way have
    // reached it, read back and put in the list; a tab on this device only as held.
    // Every action that ends a tab reads it so, so that nothing pending is charged,
    // copied or recorded. A failed read fails the call.
    QCoro::Task<DraftOrder> settleTab(QString localId);

    // One action ending a tab at a time on this device (paying, moving it to the till,
    // closing, deleting, writing off): the claim while it runs, or none while another
    // action holds the tab.
    std::shared_ptr<const TabEndingClaim> claimEnding(const QString& localId);

    // --- Writing a tab off (bar_tab_write_off_operations.cpp) ---
    // Closes the tab at no value from the bar's location (a tab in the store with
    // lines; refused without a bar location), deletes its draft (in the store without
    // lines) or drops it (on this device only), then stores the write-off. A tab in the
    // store is settled first, and the record takes its lines and total as settled. The record
    // is kept in the box before the tab is closed and removed once stored, so a failed
    // write leaves it to be stored at the write-off list's next load.
    QCoro::Task<> writeOffTab(QString localId, BarTabWriteOff writeOff);

    // Writes a new change signal without waiting, so that the other devices refresh;
    // its id is recorded at once, so that this device does not.
    void signalChange();

protected:
    void didBuild(state::Ref& ref) override;

private:
    // A change of a tab's lines, applied to the lines it is given: first to the tab as
    // shown here, then to the lines the store holds when the change is sent.
    using LineChange = std::function<Lines(const Lines&)>;

    QCoro::Task<> load(int generation, std::shared_ptr<ShopifyDraftOrdersApi> draftOrders);
    void onSignal(const QString& signalId);
    // The store's listing made the list: local ids kept, this device's tabs first.
    void merge(QList<DraftOrder> listed);
    // Forgets the tabs created here that the listing shows or that were created more
    // than 120 s ago; gives the store ids of those left.
    QStringList pruneRecentlyCreated(const QList<DraftOrder>& listed);

    // The list held now; while none is held (loading, or after a failed refresh), the
    // list the box holds, so that tabs kept only on this device are never lost.
    QList<DraftOrder> currentTabs();
    // The box's list: read once, then the list last written. An unreadable one is kept
    // aside in the box, logged, and read as empty.
    QList<DraftOrder> cachedTabs();
    void saveToCache(const QList<DraftOrder>& tabs);
    // Makes the list the state and saves it.
    void setTabs(QList<DraftOrder> tabs);
    // The list with the tab of that local id replaced (no box write); nothing when the
    // list no longer holds it.
    void replaceTab(const QString& localId, const DraftOrder& tab);
    static DraftOrder withItems(const DraftOrder& tab, const QString& localId, Lines lines);
    // Drops the tab of that local id from the list current now, and saves it.
    void removeTab(const QString& localId);

    // Waits for the tab's line changes still on their way, then completes it (or
    // closes it at no value) and takes it off the list.
    QCoro::Task<QString> endTab(QString localId, bool closeAtNoValue, std::optional<ChargedTab> charged = std::nullopt);
    // A tab ended another way than by its payment here (closed, written off, deleted,
    // moved to the till cart): a payment of it journaled and not yet completed is given
    // up, saying how, so it is never finished (and its takings recorded) again.
    void givePaymentUp(const QString& draftOrderId, const QString& how);

    // The store's draft orders; fails when the store is not configured.
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrdersApi() const;
    // The first tab with that local id; fails when the list holds none.
    DraftOrder findTab(const QString& localId) const;
    // The tab, which must exist in the store: completing or closing a tab the store
    // has not created fails with kLocalOnlyMessage.
    DraftOrder tabInStore(const QString& localId) const;

    // Shows the change at once (on a tab in the store), then, in its turn, applies it
    // to the lines the store holds and sends them; the store's answer replaces the
    // tab. On a tab on this device only, the first line (when given) creates it in the
    // store. On failure the tab is put back as this call found it. The changes still
    // on their way stay shown over every answer and every put-back, so a tap made
    // while earlier ones travel counts from what the screen showed.
    QCoro::Task<> changeLines(QString localId, LineChange change, std::optional<DraftOrderLineItem> firstLine);
    // A change that leaves the store's tab without lines deletes it.
    QCoro::Task<> sendLines(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString localId, DraftOrder tab,
        LineChange change, quint64 changeId);
    // The tab with the line changes shown here and still on their way applied, oldest first.
    DraftOrder withShownChanges(const DraftOrder& tab) const;
    void forgetShownChange(const QString& localId, quint64 changeId);
    QCoro::Task<> createInStore(
        std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString localId, DraftOrder tab, DraftOrderLineItem firstLine);

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders_;
    OrderedBoxWriter writer_;
    int generation_ = 0;
    bool loading_ = false;
    bool refreshAfterLoad_ = false;
    std::optional<QList<DraftOrder>> boxed_;
    // The change signals this device wrote last, newest last.
    QStringList ownSignals_;
    QHash<QString, QDateTime> recentlyCreated_; // store id -> when created here
    // Line changes of one tab reach the store one at a time, in the order asked.
    QHash<QString, std::shared_ptr<TurnQueue>> lineQueues_;
    // By local id: the line changes shown on a tab in the store that it has not
    // answered yet, oldest first.
    struct ShownChange {
        quint64 id = 0;
        LineChange change;
    };
    QHash<QString, QList<ShownChange>> shownChanges_;
    quint64 lastChangeId_ = 0;
    // The tabs an action is ending now, by local id.
    std::shared_ptr<QSet<QString>> ending_ = std::make_shared<QSet<QString>>();
};

extern const state::NotifierProvider<BarTabsNotifier> barTabsProvider;

} // namespace ravelin
