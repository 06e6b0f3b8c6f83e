// Customer requests worked from two devices as a state machine: each device presses "Add
// to order" on a request as its card shows it (onto the supplier's newest draft, or a
// new order), notes what was said to the customer, and starts again on its disk, meeting
// lost answers, refusals and kills at the claim's, the order's and the request's writes;
// one device is held inside its press at one of those writes, before the store sees it,
// while the other presses the same request or another onto the same draft; and the
// claims grow old, so that a press stopped part way is taken over. After every command no
// request's bottles are on two orders or twice on one, a request shown as ordered is on
// the order it names, a press that ended without a failure left its request ordered, and
// every note kept is stored; at the end, once the claims have gone stale, a press of each
// request not yet ordered orders it, so every request is on exactly one order.
#include "models/purchasing/customer_request.h"
#include "models/purchasing/supplier_order.h"
#include "platform/auth/auth_service.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/customer_request_ordering.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "support/core/device_fault_stores.h"
#include "support/core/device_work.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace ravelin;
using test::await;
using test::CommitFault;
using test::processUntil;

namespace {

constexpr int kWorkers = 2;
constexpr int kRequests = 3;
const QString kSupplier = QStringLiteral("ward");
// The writes of a press: its claim's, its order's and its request's.
const char* const kPressWrites[] = {"/work_claims/", "/supplier_orders/", "/customer_requests/"};
constexpr int kWorkMs = 30'000;

struct RequestModel {};

QString requestId(int r) { return QStringLiteral("request-%1").arg(r + 1); }
QString productOf(int r) { return QStringLiteral("Request bottle %1").arg(r + 1); }

struct Requests {
    test::DeviceFaultStores faults;
    std::unique_ptr<test::ShopDevices> devices;
    // The order each press that ended without a failure put its request on.
    QHash<QString, QString> orderedOn;
    // The notes whose writes ended without a failure, by request.
    QHash<QString, QStringList> notes;
    int noteCount = 0;

    Requests()
    {
        test::ShopDevices::Options options;
        // The requests' and orders' lists followed live, as on a signed-in till.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        options.prepare = [](state::ProviderContainer& on) {
            on.read(customerRequestsProvider);
            on.read(supplierOrdersProvider);
        };
        faults.install(options);
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        const std::shared_ptr<FirestoreCustomerRequestRepository> repository =
            devices->device(0).read(customerRequestRepositoryProvider);
        for (int r = 0; r < kRequests; ++r) {
            CustomerRequest request;
            request.id = requestId(r);
            request.productText = productOf(r);
            request.variantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(900 + r);
            request.qtyWanted = r + 1;
            request.customerName = QStringLiteral("Customer %1").arg(r + 1);
            request.supplierId = kSupplier;
            request.supplierName = QStringLiteral("Ward Wines");
            request.supplierUnitPrice = 30.0;
            request.orderByBottle = true;
            request.createdAt = devices->now();
            request.updatedAt = devices->now();
            await(repository->upsert(request));
        }
        for (int i = 0; i < kWorkers; ++i)
            awaitListed(i);
    }
    test::CommitFaultStore& store(int i) { return faults.of(i); }
    // The device's list holds every request once its sign-in has been restored, which
    // starts the list again from empty.
    void awaitListed(int i)
    {
        const std::shared_ptr<platform::AuthService> auth = devices->device(i).read(authServiceProvider);
        RC_ASSERT(processUntil([&] { return auth->hasInitialState(); }));
        RC_ASSERT(processUntil([&] { return devices->device(i).read(customerRequestsProvider).size() == kRequests; }));
    }
    // The request as the device's card shows it.
    CustomerRequest card(int i, int r)
    {
        awaitListed(i);
        for (const CustomerRequest& request : devices->device(i).read(customerRequestsProvider)) {
            if (request.id == requestId(r))
                return request;
        }
        RC_FAIL("The request is not listed");
    }
    QList<SupplierOrder> storedOrders()
    {
        QList<SupplierOrder> orders;
        for (const platform::DocumentSnapshot& doc :
            await(devices->documents().get(platform::Query(devices->collection(QStringLiteral("supplier_orders"))))).documents)
            orders.append(SupplierOrder::fromMap(doc.data));
        return orders;
    }
    // The device's list of orders shows them as stored, as staff see it once it has caught up.
    void awaitOrdersShown(int i)
    {
        RC_ASSERT(processUntil([&] {
            QList<SupplierOrder> shown = devices->device(i).read(supplierOrdersProvider);
            QList<SupplierOrder> stored = storedOrders();
            const auto byId = [](const SupplierOrder& a, const SupplierOrder& b) { return a.id < b.id; };
            std::sort(shown.begin(), shown.end(), byId);
            std::sort(stored.begin(), stored.end(), byId);
            return shown == stored;
        }));
    }
    CustomerRequest storedRequest(int r)
    {
        const platform::DocumentSnapshot doc =
            await(devices->documents().get(devices->collection(QStringLiteral("customer_requests/")) + requestId(r)));
        RC_ASSERT(doc.exists);
        return CustomerRequest::fromMap(doc.data);
    }
    // Runs the work on the device until it ends or a kill strikes it (the device then
    // started again); gives its failure, empty when it ended without one, "killed" when killed.
    QString run(int i, test::DeviceWork work)
    {
        const test::DeviceWorkOutcome outcome =
            test::runOnDevice(*devices, i, std::move(work), faults.killed, kWorkMs, [&] { store(i).disarm(); });
        RC_ASSERT(outcome.settled);
        if (outcome.killed)
            return QStringLiteral("killed");
        if (!outcome.failure.isEmpty())
            RC_LOG() << "device " << i << ": " << outcome.failure.toStdString() << "\n";
        return outcome.failure;
    }
    static QCoro::Task<> pressOn(state::ProviderContainer& on, CustomerRequest request, bool onDraft,
        std::shared_ptr<QString> orderId)
    {
        std::optional<SupplierOrder> draft;
        if (onDraft)
            draft = requestDraftCandidate(on.read(supplierOrdersProvider), kSupplier);
        const SupplierOrder order = co_await putRequestOnOrder(on, std::move(request), std::move(draft));
        *orderId = order.id;
    }
    // "Add to order" pressed on the device's card of the request, the fault brought to
    // the press's write touching the fragment.
    void press(int i, int r, bool onDraft, const char* fragment = nullptr, CommitFault fault = CommitFault::none)
    {
        const CustomerRequest shown = card(i, r);
        if (fragment)
            store(i).arm(QString::fromLatin1(fragment), fault);
        auto orderId = std::make_shared<QString>();
        const QString failure = run(i, [shown, onDraft, orderId](state::ProviderContainer& on) {
            return pressOn(on, shown, onDraft, orderId);
        });
        if (failure.isEmpty())
            orderedOn.insert(shown.id, *orderId);
    }
    void note(int i, int r, CommitFault fault)
    {
        const QString text = QStringLiteral("Note %1").arg(++noteCount);
        const QString id = requestId(r);
        card(i, r);
        store(i).arm(QString::fromLatin1(kPressWrites[2]), fault);
        const QString failure = run(i, [id, text](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(customerRequestsProvider).addAction(id, text);
        });
        // A lost answer or a kill after the write leaves the note stored, as a kept one.
        if (failure.isEmpty() || fault == CommitFault::lostAnswer || fault == CommitFault::killAfter)
            notes[id].append(text);
    }
    void check(bool finished = false)
    {
        const QList<SupplierOrder> orders = storedOrders();
        for (int r = 0; r < kRequests; ++r) {
            const CustomerRequest request = storedRequest(r);
            // The bottles the request asks for, once on one order at most.
            int lines = 0;
            QString onOrder;
            for (const SupplierOrder& order : orders) {
                for (const SupplierOrderLine& line : order.lines) {
                    if (line.productName != productOf(r))
                        continue;
                    ++lines;
                    onOrder = order.id;
                    RC_ASSERT(line.bottles() == request.qtyWanted);
                }
            }
            RC_ASSERT(lines <= 1);
            // Shown as ordered: on the order it names.
            if (request.status == RequestStatus::ordered) {
                RC_ASSERT(request.supplierOrderId.has_value());
                RC_ASSERT(lines == 1);
                RC_ASSERT(*request.supplierOrderId == onOrder);
            }
            if (orderedOn.contains(request.id)) {
                RC_ASSERT(request.status == RequestStatus::ordered);
                RC_ASSERT(*request.supplierOrderId == orderedOn.value(request.id));
            }
            if (finished) {
                RC_ASSERT(request.status == RequestStatus::ordered);
                RC_ASSERT(lines == 1);
            }
            QStringList kept;
            for (const RequestAction& action : request.actions)
                kept.append(action.text);
            for (const QString& text : notes.value(request.id))
                RC_ASSERT(kept.contains(text));
        }
    }
};

using RequestCommand = rc::state::Command<RequestModel, Requests>;

int requestPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct AddToOrder : RequestCommand {
    int device = requestPick(0, kWorkers);
    int request = requestPick(0, kRequests);
    bool onDraft = *rc::gen::arbitrary<bool>();
    CommitFault fault = CommitFault(requestPick(0, 5));
    const char* write = kPressWrites[requestPick(0, 3)];
    void run(const RequestModel&, Requests& world) const override
    {
        world.press(device, request, onDraft, write, fault);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "AddToOrder(device " << device << ", request " << request << (onDraft ? ", on the draft, " : ", new order, ")
           << test::kCommitFaultNames[int(fault)] << " at " << write << ")";
    }
};

// Both devices inside one press: one is held at its claim's, its order's or its
// request's write, before the store sees it, while the other presses the same request
// or another onto the same draft; then the held one goes on.
struct AddWhileOtherAdds : RequestCommand {
    int held = requestPick(0, kWorkers);
    int request = requestPick(0, kRequests);
    int other = requestPick(0, kRequests);
    bool onDraft = *rc::gen::arbitrary<bool>();
    const char* write = kPressWrites[requestPick(0, 3)];
    void run(const RequestModel&, Requests& world) const override
    {
        test::ShopDevices& devices = *world.devices;
        const CustomerRequest shown = world.card(held, request);
        devices.holdStoreWrite(held, QString::fromLatin1(write));
        auto orderId = std::make_shared<QString>();
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = devices.start(
            [](state::ProviderContainer& on, CustomerRequest shown, bool onDraft, std::shared_ptr<QString> orderId,
                std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await Requests::pressOn(on, std::move(shown), onDraft, orderId);
                } catch (...) {
                    *failure = errorMessage(std::current_exception());
                    if (failure->isEmpty())
                        *failure = QStringLiteral("failed");
                }
            }(devices.device(held), shown, onDraft, orderId, failure));
        RC_ASSERT(processUntil([&] { return *done || devices.holding(); }, kWorkMs));
        if (*done)
            devices.release();
        world.press(1 - held, other, true);
        // Let go before anything is checked, so that a failed check leaves no work held.
        devices.release();
        RC_ASSERT(processUntil([&] { return *done; }, kWorkMs));
        if (failure->isEmpty())
            world.orderedOn.insert(shown.id, *orderId);
        else
            RC_LOG() << "held device " << held << ": " << failure->toStdString() << "\n";
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "AddWhileOtherAdds(held device " << held << " on request " << request
           << (onDraft ? " on the draft" : " new order") << " at " << write << ", other on request " << other << ")";
    }
};

struct NoteRequest : RequestCommand {
    int device = requestPick(0, kWorkers);
    int request = requestPick(0, kRequests);
    CommitFault fault = CommitFault(requestPick(0, 5));
    void run(const RequestModel&, Requests& world) const override
    {
        world.note(device, request, fault);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Note(device " << device << ", request " << request << ", " << test::kCommitFaultNames[int(fault)] << ")";
    }
};

// A claim left by a press that stopped part way grows old, to be taken over.
struct ClaimsGoStale : RequestCommand {
    void run(const RequestModel&, Requests& world) const override
    {
        world.devices->advance(std::chrono::minutes(11));
        world.check();
    }
    void show(std::ostream& os) const override { os << "ClaimsGoStale"; }
};

struct RestartWorker : RequestCommand {
    int device = requestPick(0, kWorkers);
    void run(const RequestModel&, Requests& world) const override
    {
        world.devices->restart(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(CustomerRequestStateMachine, TwoDevicesNeverOrderOneRequestTwiceOrLoseIt)
{
    test::checkStateMachine(
        [] {
            Requests world;
            rc::state::check(RequestModel{}, world,
                rc::state::gen::execOneOfWithArgs<AddToOrder, AddToOrder, AddWhileOtherAdds, AddWhileOtherAdds, NoteRequest,
                    ClaimsGoStale, RestartWorker>());
            // Without faults, once every claim left has gone stale and the device's list of
            // orders shows them as stored (a write whose answer was lost among them), a press
            // of each request not on an order yet orders it.
            world.devices->clearFaults();
            world.devices->advance(std::chrono::minutes(11));
            for (int r = 0; r < kRequests; ++r) {
                if (world.storedRequest(r).status == RequestStatus::ordered)
                    continue;
                world.awaitOrdersShown(0);
                world.press(0, r, true);
            }
            world.check(true);
        },
        test::StateMachineRuns{200, 8});
}

} // namespace
