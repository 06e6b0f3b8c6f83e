#pragma once

#include "models/accounting/vat_return.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreVatReturnsRepository;

// The stored VAT returns, latest period first. Loaded once per build while the store id is set.
class VatReturnsNotifier : public StoreLoadedNotifier<QList<VatReturn>, FirestoreVatReturnsRepository> {
    Q_OBJECT
public:
    VatReturnsNotifier();

protected:
    QCoro::Task<QList<VatReturn>> load(const FirestoreVatReturnsRepository& repository) const override;
};

extern const state::NotifierProvider<VatReturnsNotifier> vatReturnsProvider;

} // namespace ravelin
