#pragma once

#include "models/purchasing/customer_request.h"
#include "providers/store_live_list_notifier.h"
#include "utils/purchasing/customer_request_supplier.h"

#include <optional>

namespace ravelin {

class FirestoreCustomerRequestRepository;

// What a new request is taken with.
struct NewCustomerRequest {
    QString productText;
    QString customerName;
    int qtyWanted = 1;
    std::optional<QString> customerId;
    std::optional<QString> customerPhone;
    std::optional<QString> customerEmail;
    ContactPreference contactPreference = ContactPreference::any;
    std::optional<double> priceQuoted;
    std::optional<double> budget;
    std::optional<QString> notes;
    bool longTerm = false;
    std::optional<QString> productId;
    std::optional<QString> productTitle;
    std::optional<QString> variantId;
    std::optional<QString> variantTitle;
};

// Every customer request of the store, kept live from the store while signed in and
// in the order of sortCustomerRequests. A request that cannot be read is left out and
// named (by id) in the crash log. Each change shows at once and completes once the
// store has it; a failed write puts the request back as it was shown and fails with
// "Could not save the request: " and why. A change writes only the fields it changed,
// its history entries added to the stored ones, so a note made on one device and a
// contact logged on another are both kept. Operations on an id not on the list do
// nothing.
class CustomerRequestsNotifier : public StoreLiveListNotifier<CustomerRequest, FirestoreCustomerRequestRepository> {
    Q_OBJECT
public:
    static inline const QString kSaveFailed = QStringLiteral("Could not save the request: ");

    CustomerRequestsNotifier();

    // Takes a new request, noted now by the current staff user, with the supplier the
    // product text resolves to; gives it once stored. A failed write takes it off the
    // list again and fails.
    QCoro::Task<CustomerRequest> add(NewCustomerRequest request);
    // Stamps the request with the current time, shows it and writes what changed from
    // the request held under its id (the whole request when none is held).
    QCoro::Task<> update(CustomerRequest request);
    QCoro::Task<> setStatus(QString id, RequestStatus status);
    QCoro::Task<> setLongTerm(QString id, bool longTerm);
    // Chooses the supplier (none clears it), with its catalogue row for the product text.
    QCoro::Task<> setSupplier(QString id, std::optional<QString> supplierId);
    QCoro::Task<> addAction(QString id, QString text);
    QCoro::Task<> markContacted(QString id);
    // Adds the requests whose ids the store does not hold yet, each created only when
    // absent, so a sheet imported twice, or on two devices, makes each request once;
    // gives how many were added. A failed write reaches the caller.
    QCoro::Task<int> importAll(QList<CustomerRequest> requests);

    // The supplier the text resolves to with the catalogue, vocabulary and suppliers
    // the container holds now.
    static std::optional<SupplierResolution> resolveSupplierForTextWith(
        state::ProviderContainer& container, const QString& text);

protected:
    platform::ListenerRegistration watch(const FirestoreCustomerRequestRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    Items arrange(Items items) const override { return sortCustomerRequests(std::move(items)); }
    void reportError(const QString& message) const override;

private:
    std::optional<CustomerRequest> held(const QString& id) const;
    // Shows the request in place of the one with its id (none: takes it off).
    void show(const QString& id, const std::optional<CustomerRequest>& request);
    std::shared_ptr<FirestoreCustomerRequestRepository> writer() const;
    QDateTime now() const;
    std::optional<QString> staffName() const;
    RequestAction entry(QString text, RequestActionKind kind) const;
    // The request with the changes and one more history entry by the current user.
    CustomerRequest withEntry(
        const CustomerRequest& request, CustomerRequest::Changes changes, QString text, RequestActionKind kind) const;
};

extern const state::NotifierProvider<CustomerRequestsNotifier> customerRequestsProvider;

} // namespace ravelin
