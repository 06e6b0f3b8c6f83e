#pragma once

#include "models/payables/invoice.h"
#include "providers/store_live_list_notifier.h"

namespace ravelin {

class FirestoreInvoiceRepository;

// Every invoice and expense receipt of the store, newest invoice date first, kept live
// while signed in.
class InvoicesNotifier : public StoreLiveListNotifier<Invoice, FirestoreInvoiceRepository> {
    Q_OBJECT
public:
    InvoicesNotifier();

protected:
    platform::ListenerRegistration watch(const FirestoreInvoiceRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<InvoicesNotifier> invoicesProvider;

} // namespace ravelin
