#pragma once

#include "models/payables/invoice.h"
#include "platform/error.h"
#include "providers/store_live_list_notifier.h"

namespace ravelin {

class FirestoreInvoiceRepository;

// A supplier invoice whose supplier and number another invoice already has.
class DuplicateInvoiceException : public Error {
public:
    using Error::Error;
};

// Every invoice and expense receipt of the store, newest invoice date first, kept live
// while signed in.
class InvoicesNotifier : public StoreLiveListNotifier<Invoice, FirestoreInvoiceRepository> {
    Q_OBJECT
public:
    InvoicesNotifier();

    // Writes a new invoice and adds it to the list. A supplier invoice with a number is
    // refused with DuplicateInvoiceException when the list holds one of the same
    // supplier name (trimmed, without case) and number (trimmed, without case), or the
    // store holds one of the same supplier id and number. Failures reach the caller.
    QCoro::Task<> create(Invoice invoice);
    // The same duplicate rule alone: throws DuplicateInvoiceException for a duplicate.
    QCoro::Task<> refuseDuplicate(Invoice invoice);

protected:
    platform::ListenerRegistration watch(const FirestoreInvoiceRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<InvoicesNotifier> invoicesProvider;

} // namespace ravelin
