/*
 * Loads the spot-check settings of a store and writes changes to them field by field. A setter
 * tidies its input, works out how the stored list differs from the wanted one, and hands store()
 * both the fields to merge and a function that makes the same change to the settings shown. That
 * function runs only after the write has succeeded, on the settings as they are by then. List
 * changes go out as array unions or removals where possible, otherwise as the whole list.
 */
#include "providers/stock/spot_check_config_provider.h"

#include "platform/document_store/field_value.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<SpotCheckConfigNotifier> spotCheckConfigProvider(
    QStringLiteral("spotCheckConfigProvider"));

namespace {

QVariant element(const QString& id) { return id; }
// Days are written as 64-bit integers, as the item count is.
QVariant element(int day) { return qint64(day); }

template <typename T>
QVariantList elements(const QList<T>& list)
{
    QVariantList out;
    for (const T& entry : list)
        out.append(element(entry));
    return out;
}

// Keeps the first of equal entries and the order: 3, 1, 3 gives 3, 1.
template <typename T>
QList<T> withoutRepeats(const QList<T>& list)
{
    QList<T> out;
    for (const T& entry : list) {
        if (!out.contains(entry))
            out.append(entry);
    }
    return out;
}

// How a stored list changes: by the entries added or removed, or as a whole when
// both happen at once or the document does not hold the list yet.
template <typename T>
struct ListChange {
    QList<T> added;
    QList<T> removed;
    // When set it takes precedence, and added and removed may still be filled. When not set,
    // listChange fills at most one of the two.
    std::optional<QList<T>> whole;

    bool isEmpty() const { return !whole && added.isEmpty() && removed.isEmpty(); }

    // Call only for a change that is not empty: without a whole list or added entries it gives a
    // removal.
    QVariant storedValue() const
    {
        if (whole)
            return elements(*whole);
        return added.isEmpty() ? platform::FieldValue::arrayRemove(elements(removed))
                               : platform::FieldValue::arrayUnion(elements(added));
    }

    // What the store holds after the change, given what it held.
    QList<T> appliedTo(QList<T> list) const
    {
        if (whole)
            return *whole;
        for (const T& entry : added) {
            if (!list.contains(entry))
                list.append(entry);
        }
        for (const T& entry : removed)
            list.removeAll(entry);
        return list;
    }
};

// Compares by content, so the same entries in another order are no change. From 1, 2 to 1, 2, 5
// only adds 5; from 1, 2 to 2, 3 both adds and removes, so the whole list 2, 3 is written.
template <typename T>
ListChange<T> listChange(const QList<T>& from, const QList<T>& to, bool stored)
{
    ListChange<T> change;
    for (const T& entry : to) {
        if (!from.contains(entry))
            change.added.append(entry);
    }
    for (const T& entry : from) {
        if (!to.contains(entry))
            change.removed.append(entry);
    }
    if (change.added.isEmpty() && change.removed.isEmpty())
        return change;
    // One field takes either a union or a removal in a merge, not both. A list not stored yet is
    // written whole, since a union would store the added entries without those already shown.
    if (!stored || (!change.added.isEmpty() && !change.removed.isEmpty()))
        change.whole = to;
    return change;
}

} // namespace

SpotCheckConfigNotifier::SpotCheckConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, stockTakeRepositoryProvider, QStringLiteral("spot-check-config-load"))
{
}

std::optional<SpotCheckConfig> SpotCheckConfigNotifier::initial() const
{
    if (storeId().isEmpty())
        return SpotCheckConfig();
    return std::nullopt;
}

QCoro::Task<std::optional<SpotCheckConfig>> SpotCheckConfigNotifier::load(
    const FirestoreStockTakeRepository& repository) const
{
    co_return co_await repository.getSpotCheckConfig();
}

SpotCheckConfig SpotCheckConfigNotifier::current() const { return state().value_or(SpotCheckConfig()); }

QCoro::Task<> SpotCheckConfigNotifier::store(QVariantMap fields, std::function<void(SpotCheckConfig&)> apply)
{
    // The notifier may be destroyed while the write is awaited, so it is checked before any member
    // is used again.
    QPointer self(this);
    const std::shared_ptr<FirestoreStockTakeRepository> stock = repository();
    co_await stock->mergeSpotCheck(fields);
    // A store replaced or settings not read meanwhile: its own read shows them.
    if (!self || repository() != stock || !state())
        co_return;
    // Copied after the wait, so a change applied by another call meanwhile is kept.
    SpotCheckConfig next = *state();
    apply(next);
    setState(next);
}

QCoro::Task<> SpotCheckConfigNotifier::setEnabledLocations(QStringList locationIds)
{
    const ListChange<QString> change = listChange(current().enabledLocationIds, withoutRepeats(locationIds), true);
    // This function is not a coroutine itself, so it returns a task that has nothing to do. The
    // lambda captures nothing and may go before its task does.
    if (change.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    const auto apply = [change](SpotCheckConfig& next) {
        next.enabledLocationIds = change.appliedTo(next.enabledLocationIds);
    };
    return store({{SpotCheckConfig::kEnabledLocationIds, change.storedValue()}}, apply);
}

QCoro::Task<> SpotCheckConfigNotifier::setItemCount(qint64 count)
{
    const int clamped = SpotCheckConfig::clampedItemCount(count);
    const auto apply = [clamped](SpotCheckConfig& next) { next.itemCount = clamped; };
    return store({{SpotCheckConfig::kItemCount, qint64(clamped)}}, apply);
}

// Repeats and days outside 1..7 are dropped and the rest sorted: 9, 3, 3, 1 becomes 1, 3.
QCoro::Task<> SpotCheckConfigNotifier::setEnabledDays(QList<int> days)
{
    QList<int> wanted;
    for (const int day : withoutRepeats(days)) {
        if (day >= 1 && day <= 7)
            wanted.append(day);
    }
    std::sort(wanted.begin(), wanted.end());
    const SpotCheckConfig now = current();
    const ListChange<int> change = listChange(now.enabledDays, wanted, now.daysStored);
    if (change.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    const auto apply = [change](SpotCheckConfig& next) {
        next.enabledDays = change.appliedTo(next.enabledDays);
        // Added days are appended, so 1, 5 with 3 added is 1, 5, 3 until sorted.
        std::sort(next.enabledDays.begin(), next.enabledDays.end());
        // The next change can then go out as a union or removal.
        next.daysStored = true;
    };
    return store({{SpotCheckConfig::kEnabledDays, change.storedValue()}}, apply);
}

QCoro::Task<> SpotCheckConfigNotifier::save(SpotCheckConfig config)
{
    SpotCheckConfig whole;
    whole.enabledLocationIds = withoutRepeats(config.enabledLocationIds);
    whole.itemCount = SpotCheckConfig::clampedItemCount(config.itemCount);
    // A new config may start with days of its own, which must not mix with the ones given.
    whole.enabledDays.clear();
    for (const int day : withoutRepeats(config.enabledDays)) {
        if (day >= 1 && day <= 7)
            whole.enabledDays.append(day);
    }
    std::sort(whole.enabledDays.begin(), whole.enabledDays.end());
    whole.daysStored = true;
    const auto apply = [whole](SpotCheckConfig& next) { next = whole; };
    return store(whole.toMap(), apply);
}

} // namespace ravelin
