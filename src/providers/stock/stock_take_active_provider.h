#pragma once

#include "models/stock/stock_correction.h"
#include "platform/document_store/document_store.h"
#include "providers/ordered_box_writer.h"
#include "providers/stock/stock_take_active_state.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/turn_queue.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestoreStockTakeRepository;

// The engine of counting: the one session this device works on, with its items kept
// live from the store while other devices count it. Each change applies to the held
// copy at once (so changes made one after another build on each other) and is then
// written, the writes of this device one after another in the order asked; a failed
// write reaches the caller and the held copy stays until the live list shows the store.
//
// What each change writes is its own fields only (FirestoreStockTakeRepository): a
// count added on is an increment of the stored count, so two devices adding to one
// item both count; a count set outright (an overwrite, a typed quantity) replaces it.
// The session record is never written whole: counting writes its counter and this
// device's letter, applying and closing their outcome, so a count on one device after
// another device closed the session leaves it closed.
//
// The state is loading (a session being read), an error, or data: no session, or the
// session held. (stock_take_corrections.cpp: applying and closing;
// stock_take_spot_check_engine.cpp: spot checks.)
class StockTakeActiveNotifier : public state::Notifier<state::AsyncValue<std::optional<StockTakeActiveState>>> {
    Q_OBJECT
public:
    explicit StockTakeActiveNotifier(std::shared_ptr<platform::ValueReleaser> releaser);
    ~StockTakeActiveNotifier() override;

    state::AsyncValue<std::optional<StockTakeActiveState>> build(state::Ref& ref) override;

    // The session held now; none while loading, after an error or without one.
    const StockTakeActiveState* held() const;

    // --- Opening a session ---
    // A new session at the location, its items made from the unfiltered catalogue for
    // full and partial counts; stored, made the draft and opened. Gives its id. A
    // failed write reaches the caller and nothing is held or stored.
    QCoro::Task<QString> createSession(StockTakeFilter filter, QString locationId, QString locationName,
        StockTakeType type, qint64 warnThresholdPct, bool zeroUncounted);
    // Reads the session, makes it the draft and opens it with its items as the live list
    // first delivers them; any failure, an unknown id included, becomes the error state.
    // Completes once the session is read; the state is loading until the items are in.
    QCoro::Task<> loadSession(QString sessionId);

    // --- Counting ---
    // The count set outright (not added to); the variant joins the scan history.
    QCoro::Task<> updateCount(QString variantId, qint64 quantity);
    // Units added to the count (a scan, a row's plus; negative for its minus, never
    // below 0), written as an increment of the stored count; positive additions join
    // the scan history.
    QCoro::Task<> addToCount(QString variantId, qint64 units);
    QCoro::Task<> markPending(QString variantId);
    QCoro::Task<> markSkipped(QString variantId);
    // Takes one unit off the last count in the scan history; a count below 2 returns
    // the item to pending.
    QCoro::Task<> undoLastScan();
    // Adds a variant scanned in a cycle count (pending; the caller then counts it).
    QCoro::Task<> addCycleCountItem(StockTakeItem item);

    // --- Corrections and closing (stock_take_corrections.cpp) ---
    // Sets each corrected item's available quantity in the online store and marks it
    // applied. Never fails to the caller: the outcome is isApplying (false again at the
    // end) and applyError.
    QCoro::Task<> applyCorrections(QList<StockCorrection> corrections);
    // Completes the session with its summary and clears the draft; a failed write
    // reaches the caller and keeps the session and the draft.
    QCoro::Task<> closeSession();

    // --- Spot checks (stock_take_spot_check_engine.cpp) ---
    // A spot check of up to `itemCount` random in-stock variants at the location,
    // under the day's id for the location; when another device made it first, theirs
    // is opened. Gives its id.
    QCoro::Task<QString> createSpotCheckSession(qint64 itemCount, QString locationId, QString locationName);
    // Fills the held spot check with random items; nothing for another kind of session.
    QCoro::Task<> regenerateSpotCheckItems();
    // The id of a location's spot check of the day.
    static QString spotCheckSessionId(const QString& locationId, const QDate& day);

    // The draft, without a holder; none when none is stored or the box is not open. The
    // engine's last write is read as written, even while it is still on its way to disk.
    static std::optional<StockTakeDraft> readDraft(state::ProviderContainer& container);

private:
    using Data = std::optional<StockTakeActiveState>;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    using Repository = std::shared_ptr<FirestoreStockTakeRepository>;
    using StoreWrite = std::function<QCoro::Task<>(Repository, QString sessionId)>;
    // An item this device changed whose write the live list may not show yet.
    struct Unconfirmed {
        StockTakeItemRecord item;
        int writing = 0; // writes of it not yet done
        StockTakeItemRecord deliveredWhenWritten; // the list's version once they were
    };

    void publish(StockTakeActiveState next);
    // Follows the session's items live, holding it with the items given, or, without
    // them, once the live list has first delivered them.
    void open(Repository repository, StockTakeSession session, std::optional<StockTakeItems> items);
    void onDelivered(int generation, const StockTakeItems& items);
    QCoro::Task<> openStored(QString sessionId, int request);
    struct Counting {
        bool joinsHistory = false;
        bool labels = false; // the change is a count, which gives this device a letter
    };
    using ItemChange = std::function<void(StockTakeItem&, const QDateTime& now)>;
    // The held item of the variant changed by `change` and stamped with this device and
    // the time, published; the session's counters follow. False (and nothing
    // published) when no session or item is held.
    bool changeItem(const QString& variantId, const ItemChange& change, Counting counting, StockTakeItem* changed);
    // The item write, then the session's counter, in this device's turn; the first
    // count of this device in a session it has no letter of claims one from the store.
    QCoro::Task<> writeCounting(StoreWrite itemWrite, QString variantId);
    // A write of the held session, in this device's turn; nothing without one. The
    // items it writes stay unconfirmed until it is done.
    QCoro::Task<> inTurn(StoreWrite write, QStringList changed = {});
    // An item this device changed: shown over what the live list delivers until the
    // list shows it changed as late, or shows another version once it is written.
    void noteUnconfirmed(const StockTakeItemRecord& item);
    void noteUnconfirmed(const StockTakeItem& item) { noteUnconfirmed(std::make_shared<const StockTakeItem>(item)); }
    // Many at once, each noted once: a table made off the window, taking in the entries
    // already held.
    void noteUnconfirmed(QHash<QString, Unconfirmed> noted);
    // The writes of these items are done (or failed: the list's version shows again at
    // the next delivery).
    void settleWrites(const QStringList& variantIds, bool written);
    // The held items after a delivery: the delivered ones with this device's unconfirmed
    // changes over them. While the held items stand where the delivered ones do, only
    // the items the delivery changed (and those whose write failed) are looked at.
    StockTakeItems withUnconfirmed(const StockTakeItems& before, const StockTakeItems& delivered, const StockTakeItems& held);
    StockTakeItems overlaid(const StockTakeItems& delivered);
    // The list shows this device's change of the item, or, once it is written, a newer
    // version of it (another device's change whose clock runs behind).
    static bool caughtUp(const Unconfirmed& entry, const StockTakeItemRecord& shown);
    void saveDraft(const StockTakeSession& session);
    void clearDraft();
    QString deviceId() const;
    QDateTime now() const;
    Repository repository() const;

    state::ProviderContainer* container_ = nullptr;
    Repository repository_;
    // The repository the held session was opened from.
    Repository sessionRepository_;
    platform::ListenerRegistration subscription_;
    int generation_ = 0; // of the session opened last
    int request_ = 0; // of the last open asked for
    // This device's letter is stored in the held session.
    bool labelClaimed_ = false;
    // The session being opened, until the live list first delivers its items.
    std::optional<StockTakeSession> awaiting_;
    // The live list's last delivery, and this device's changes it may not show yet: a
    // delivery read before a write lands would otherwise take the change back.
    StockTakeItems delivered_;
    QHash<QString, Unconfirmed> unconfirmed_;
    // Items whose write failed, shown as the next delivery has them.
    QSet<QString> refresh_;
    // The held items stand at the positions of the delivered ones, each the delivered
    // record or this device's unconfirmed one.
    bool aligned_ = false;
    std::shared_ptr<TurnQueue> writes_ = std::make_shared<TurnQueue>();
    OrderedBoxWriter draftWriter_;
    // The draft this engine wrote last (an empty one: removed); none before it wrote one.
    std::optional<std::optional<StockTakeDraft>> writtenDraft_;
    // The quantities this device set in the online store for the held session, by
    // variant, so that applying again after a failed item write sets none twice.
    QHash<QString, qint64> setInStore_;
};

extern const state::NotifierProvider<StockTakeActiveNotifier> stockTakeActiveProvider;

} // namespace ravelin
