/*
 * Feeds the live list of customer requests from the store and carries local edits back to it.
 * Deliveries enter through watch, which drops unreadable records before the base class gets the
 * list. The single-request edits look up the request with held, build a changed copy, usually with
 * a history entry, and hand it to update. There, as in add and importAll, the shared state is
 * changed first and the write awaited after, so the earlier state must be captured before show or
 * setState runs. Container reads supply the clock, staff user, suppliers and catalogue at the
 * moment of each call.
 */
#include "providers/purchasing/customer_requests_notifier.h"

#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "utils/suppliers/product_matcher.h"

#include <QPointer>
#include <QSet>

namespace ravelin {

const state::NotifierProvider<CustomerRequestsNotifier> customerRequestsProvider(QStringLiteral("customerRequestsProvider"));

CustomerRequestsNotifier::CustomerRequestsNotifier() : StoreLiveListNotifier(customerRequestRepositoryProvider) {}

// The list callback is moved into the lambda because deliveries arrive after this call has
// returned. Unreadable documents are only logged; the readable records are passed on even when
// some failed.
platform::ListenerRegistration CustomerRequestsNotifier::watch(const FirestoreCustomerRequestRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchReadable(
        [onItems = std::move(onItems)](repository::ReadableList<CustomerRequest> list) {
            // Only the id: a request's texts are customers' names and numbers.
            for (const repository::UnreadableDocument& bad : list.unreadable) {
                // A document not flagged as changed adds no entry, so a bad record does not have
                // to be logged again with each delivery.
                if (bad.changed)
                    platform::CrashLog::record(
                        QStringLiteral("The customer request %1 cannot be read and is left out").arg(bad.id), QString(),
                        QStringLiteral("customer-requests-read"));
            }
            onItems(std::move(list.records));
        },
        std::move(onError));
}

// Records the stream error only; the list on show is left as it is.
void CustomerRequestsNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(
        QStringLiteral("customer_requests stream error: ") + message, QString(), QStringLiteral("customer-requests-stream"));
}

// Searches the shown state by id and returns a copy, which stays valid after show replaces the
// list.
std::optional<CustomerRequest> CustomerRequestsNotifier::held(const QString& id) const
{
    for (const CustomerRequest& request : state()) {
        if (request.id == id)
            return request;
    }
    return std::nullopt;
}

// Removing before appending keeps one entry per id, whether the request is new or a replacement.
// Sorting again is needed because the request is appended at the end and its changed fields may
// move it.
void CustomerRequestsNotifier::show(const QString& id, const std::optional<CustomerRequest>& request)
{
    QList<CustomerRequest> requests = state();
    requests.removeIf([&](const CustomerRequest& each) { return each.id == id; });
    if (request)
        requests.append(*request);
    setState(sortCustomerRequests(std::move(requests)));
}

// Throws when there is no repository. Callers fetch it before touching the state, so that failure
// leaves the list unchanged and needs no rollback.
std::shared_ptr<FirestoreCustomerRequestRepository> CustomerRequestsNotifier::writer() const
{
    // The store's repository, whether or not this list is followed live.
    std::shared_ptr<FirestoreCustomerRequestRepository> repository = container().read(customerRequestRepositoryProvider);
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the request in."));
    return repository;
}

QDateTime CustomerRequestsNotifier::now() const
{
    return container().read(clockProvider)();
}

std::optional<QString> CustomerRequestsNotifier::staffName() const
{
    const std::optional<AppUser> user = container().read(currentAppUserProvider);
    return user ? std::optional<QString>(user->name) : std::nullopt;
}

RequestAction CustomerRequestsNotifier::entry(QString text, RequestActionKind kind) const
{
    return RequestAction{now(), staffName(), std::move(text), kind};
}

// The history is copied from the request and extended, then replaces whatever actions the given
// changes held; callers should not put their own entries there.
CustomerRequest CustomerRequestsNotifier::withEntry(
    const CustomerRequest& request, CustomerRequest::Changes changes, QString text, RequestActionKind kind) const
{
    QList<RequestAction> actions = request.actions;
    actions.append(entry(std::move(text), kind));
    changes.actions = std::move(actions);
    return request.copyWith(changes, now());
}

std::optional<SupplierResolution> CustomerRequestsNotifier::resolveSupplierForTextWith(
    state::ProviderContainer& container, const QString& text)
{
    // Blank text resolves to nothing, without reading the catalogue.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return resolveSupplierForText(text, container.read(activeSupplierCatalogueProvider),
        container.read(mappingConfigProvider), container.read(suppliersProvider));
}

QCoro::Task<CustomerRequest> CustomerRequestsNotifier::add(NewCustomerRequest given)
{
    const std::shared_ptr<FirestoreCustomerRequestRepository> repository = writer();
    const std::optional<SupplierResolution> supplier = resolveSupplierForTextWith(container(), given.productText);
    // Read once so that createdAt and updatedAt are equal on a new request.
    const QDateTime at = now();
    CustomerRequest request;
    request.id = CustomerRequest::newId();
    request.productText = given.productText.trimmed();
    request.variantId = given.variantId;
    request.productId = given.productId;
    request.productTitle = given.productTitle;
    request.variantTitle = given.variantTitle;
    request.qtyWanted = given.qtyWanted;
    request.customerId = given.customerId;
    request.customerName = given.customerName.trimmed();
    request.customerPhone = given.customerPhone;
    request.customerEmail = given.customerEmail;
    request.contactPreference = given.contactPreference;
    request.priceQuoted = given.priceQuoted;
    request.budget = given.budget;
    request.notes = given.notes;
    request.longTerm = given.longTerm;
    // With no match the supplier fields stay as a new request has them, and a supplier can be
    // chosen later through setSupplier.
    if (supplier) {
        request.supplierId = supplier->supplierId;
        request.supplierName = supplier->supplierName;
        request.supplierProductId = supplier->supplierProductId;
        request.supplierCode = supplier->supplierCode;
        request.supplierUnitPrice = supplier->unitPrice;
        request.supplierPackSize = supplier->packSize;
        request.orderByBottle = supplier->orderByBottle;
    }
    request.takenBy = staffName();
    request.createdAt = at;
    request.updatedAt = at;
    show(request.id, request);
    // The notifier may be destroyed while the write is awaited. The guarded pointer then becomes
    // null, the rollback is skipped and the caller still gets the error.
    const QPointer<CustomerRequestsNotifier> self(this);
    try {
        co_await repository->upsert(request);
    } catch (const std::exception& e) {
        if (self)
            self->show(request.id, std::nullopt);
        throw Error(kSaveFailed + QString::fromUtf8(e.what()));
    }
    co_return request;
}

// The rollback compares the whole request, not just its id. If a write of version B fails after a
// second update has already shown version C, held gives C, which differs from B, so C stays on
// show.
QCoro::Task<> CustomerRequestsNotifier::update(CustomerRequest request)
{
    const std::shared_ptr<FirestoreCustomerRequestRepository> repository = writer();
    request.updatedAt = now();
    // Must be taken before show, or it would return the new request and writeChange would find no
    // difference to write.
    const std::optional<CustomerRequest> before = held(request.id);
    show(request.id, request);
    const QPointer<CustomerRequestsNotifier> self(this);
    try {
        if (before)
            co_await repository->writeChange(*before, request);
        else
            co_await repository->upsert(request);
    } catch (const std::exception& e) {
        // Back to what was shown, unless a later change or the store's list has
        // replaced the request meanwhile.
        if (self && self->held(request.id) == request)
            self->show(request.id, before);
        throw Error(kSaveFailed + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> CustomerRequestsNotifier::setStatus(QString id, RequestStatus status)
{
    const std::optional<CustomerRequest> request = held(id);
    if (!request)
        co_return;
    CustomerRequest::Changes changes;
    changes.status = status;
    // The first arrival time is kept: a request that arrived at 10:00 and is marked arrived again
    // at 12:00 still says 10:00.
    if (status == RequestStatus::arrived)
        changes.arrivedAt = request->arrivedAt.value_or(now());
    const CustomerRequest next = withEntry(
        *request, std::move(changes), QStringLiteral("Status → ") + requestStatusLabel(status), RequestActionKind::statusChange);
    co_await update(next);
}

QCoro::Task<> CustomerRequestsNotifier::setLongTerm(QString id, bool longTerm)
{
    const std::optional<CustomerRequest> request = held(id);
    if (!request)
        co_return;
    CustomerRequest::Changes changes;
    changes.longTerm = longTerm;
    // Unlike a status change, this adds no history entry.
    const CustomerRequest next = request->copyWith(changes, now());
    co_await update(next);
}

QCoro::Task<> CustomerRequestsNotifier::setSupplier(QString id, std::optional<QString> supplierId)
{
    const std::optional<CustomerRequest> request = held(id);
    if (!request)
        co_return;
    CustomerRequest::Changes changes;
    if (!supplierId) {
        changes.clearSupplier = true;
        const CustomerRequest next = request->copyWith(changes, now());
        co_await update(next);
        co_return;
    }
    // Held in a local because the supplier pointer below points into this list.
    const QList<Supplier> suppliers = container().read(suppliersProvider);
    const Supplier* supplier = requestSupplierWithId(suppliers, *supplierId);
    const bool byBottle = requestOrderedByBottle(supplier);
    // Only the chosen supplier's rows are offered for matching, so the result cannot be another
    // supplier's product.
    QList<SupplierProduct> rows;
    for (const SupplierProduct& row : container().read(activeSupplierCatalogueProvider)) {
        if (row.supplierId == *supplierId)
            rows.append(row);
    }
    const std::optional<SupplierProduct> row = rows.isEmpty()
        ? std::nullopt
        : bestCatalogueMatchForInvoiceName(request->productText, rows, container().read(mappingConfigProvider));
    // The changes are empty here; the supplier fields are assigned directly so that they can also
    // be set to none. Without a matching row, the product id, code, price and pack size of the
    // previous supplier are thereby removed.
    CustomerRequest next = request->copyWith(changes, now());
    next.supplierId = *supplierId;
    // A supplier id not found in the list is used as the name too.
    next.supplierName = supplier ? supplier->name : *supplierId;
    next.orderByBottle = byBottle;
    next.supplierProductId = row ? std::optional<QString>(row->id) : std::nullopt;
    next.supplierCode = row ? row->supplierCode : std::nullopt;
    next.supplierUnitPrice = row ? std::optional<double>(requestUnitPrice(*row, byBottle)) : std::nullopt;
    next.supplierPackSize = row && row->packSize ? std::optional<int>(int(*row->packSize)) : std::nullopt;
    co_await update(next);
}

QCoro::Task<> CustomerRequestsNotifier::addAction(QString id, QString text)
{
    const std::optional<CustomerRequest> request = held(id);
    if (!request)
        co_return;
    const CustomerRequest next = withEntry(*request, {}, std::move(text), RequestActionKind::note);
    co_await update(next);
}

QCoro::Task<> CustomerRequestsNotifier::markContacted(QString id)
{
    const std::optional<CustomerRequest> request = held(id);
    if (!request)
        co_return;
    CustomerRequest::Changes changes;
    // Overwritten on each call, so it holds the latest contact; earlier ones remain in the
    // history.
    changes.contactedAt = now();
    const CustomerRequest next =
        withEntry(*request, std::move(changes), QStringLiteral("Customer contacted"), RequestActionKind::contacted);
    co_await update(next);
}

QCoro::Task<int> CustomerRequestsNotifier::importAll(QList<CustomerRequest> requests)
{
    if (requests.isEmpty())
        co_return 0;
    const std::shared_ptr<FirestoreCustomerRequestRepository> repository = writer();
    // Starts with the ids on show and grows in the loop, so a repeated id is shown once. With A on
    // show and A, B, B imported, one B is appended and added holds only B.
    QSet<QString> ids;
    for (const CustomerRequest& request : state())
        ids.insert(request.id);
    QList<CustomerRequest> shown = state();
    QSet<QString> added;
    for (const CustomerRequest& request : requests) {
        if (ids.contains(request.id))
            continue;
        ids.insert(request.id);
        shown.append(request);
        added.insert(request.id);
    }
    setState(sortCustomerRequests(std::move(shown)));
    const QPointer<CustomerRequestsNotifier> self(this);
    try {
        // The full list is passed, including requests already shown, and the count comes from the
        // repository, not from added. Awaiting inside the try lets the rollback below see a
        // failure.
        co_return co_await repository->createAbsent(std::move(requests));
    } catch (...) {
        if (self) {
            QList<CustomerRequest> back = self->state();
            // Takes off only what this import put on show, from the state as it is now, so changes
            // to other requests made meanwhile survive. Removal keeps the order, so no new sort is
            // needed.
            back.removeIf([&](const CustomerRequest& each) { return added.contains(each.id); });
            self->setState(std::move(back));
        }
        // Passed on as it came, without the kSaveFailed text that add and update put in front.
        throw;
    }
}

} // namespace ravelin
