#pragma once

#include "models/accounting/hmrc_config.h"
#include "providers/store_loaded_notifier.h"

#include <optional>

namespace ravelin {

class FirestoreHmrcConfigRepository;

// The store's tax-authority settings: none until read, and none when the store has
// none. Read once per build while the store id is set.
class HmrcConfigNotifier : public StoreLoadedNotifier<std::optional<HmrcConfig>, FirestoreHmrcConfigRepository> {
    Q_OBJECT
public:
    HmrcConfigNotifier();

    // Holds the settings at once, then writes the whole document; a failed write
    // reaches the caller and the held settings stay.
    QCoro::Task<> save(HmrcConfig config);

protected:
    QCoro::Task<std::optional<HmrcConfig>> load(const FirestoreHmrcConfigRepository& repository) const override;
};

extern const state::NotifierProvider<HmrcConfigNotifier> hmrcConfigProvider;

} // namespace ravelin
