#pragma once

#include "models/stock/spot_check_config.h"
#include "providers/store_loaded_notifier.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace ravelin {

class FirestoreStockTakeRepository;

// The store's daily spot-check settings: none until they have been read (the section
// that edits them stays disabled until then); the defaults at once, without a read,
// while the store id is empty, and the defaults when the store has no such document.
//
// Each change merges only its own field into the stored document, a list by array
// union or removal of what changed, so that another device's change to another field
// or to other entries of a list is kept. A change is not shown until it is stored; a
// failed write leaves the settings as they were and reaches the caller.
class SpotCheckConfigNotifier
    : public StoreLoadedNotifier<std::optional<SpotCheckConfig>, FirestoreStockTakeRepository> {
    Q_OBJECT
public:
    SpotCheckConfigNotifier();

    QCoro::Task<> setEnabledLocations(QStringList locationIds);
    // The count is limited to 1..50.
    QCoro::Task<> setItemCount(qint64 count);
    QCoro::Task<> setEnabledDays(QList<int> days);
    // All three fields at once, each written whole (the count limited to 1..50).
    QCoro::Task<> save(SpotCheckConfig config);

protected:
    std::optional<SpotCheckConfig> initial() const override;
    QCoro::Task<std::optional<SpotCheckConfig>> load(const FirestoreStockTakeRepository& repository) const override;

private:
    SpotCheckConfig current() const;
    // Merges the fields, then applies the change to the settings shown.
    QCoro::Task<> store(QVariantMap fields, std::function<void(SpotCheckConfig&)> apply);
};

extern const state::NotifierProvider<SpotCheckConfigNotifier> spotCheckConfigProvider;

} // namespace ravelin
