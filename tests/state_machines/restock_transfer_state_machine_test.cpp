// Submitting one shared restock list as a state machine: two devices hold the picking
// list and submit it, meet lost answers, refusals and kills at the online store's stock
// calls with a start again on the same disk, and save the whole list from their restock
// screens meanwhile. After every command each line has moved once at most, and never
// twice, with no bottle made or lost between storage and the shop; once submitted, no
// device submits it again; at the end, with the faults gone, the list is submitted with
// each line moved once. (A killed device's answer held back is let go when the faults
// are cleared, so a stopped device may yet finish what it sent: the store's record of
// the submission, not a device's outcome, says whether the list was submitted.)
#include "fakes/fake_shopify_store.h"
#include "models/stock/restock_session.h"
#include "models/stock/transfer_log.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "providers/stock/transfer_submission.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kPickers = 2;
const char* const kRestockCalls[] = {"SetInventory", "MoveInventory"};
struct RestockLine {
    const char* title;
    qint64 inStorage;
    qint64 inShop;
    qint64 taken;
};
const RestockLine kRestockLines[] = {{"Kestrel Gin", 6, 1, 3}, {"Spiced Rum", 4, 0, 2}};

enum class RestockFault { none, lostAnswer, refusal, killBefore, killAfter };
const char* const kRestockFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after"};

struct RestockModel {};

struct RestockShop {
    std::unique_ptr<test::ShopDevices> devices;
    QString storage, shop;
    QStringList variants;

    RestockShop()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), TransferLogEntry::kBox, RestockSession::kDraftBox};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& store = devices->shop();
        storage = store.addLocation(QStringLiteral("Storage"));
        shop = store.addLocation(QStringLiteral("Shop Floor"));
        for (const RestockLine& line : kRestockLines) {
            const QString variant = store.product(store.addProduct(QString::fromUtf8(line.title))).variantIds[0];
            store.stock(store.variant(variant).itemId, storage, line.inStorage);
            store.stock(store.variant(variant).itemId, shop, line.inShop);
            variants << variant;
        }
        for (int i = 0; i < kPickers; ++i)
            loadCatalogue(i);
        await(devices->device(0).read(restockRepositoryProvider)->saveSession(sessionDocument()));
        for (int i = 0; i < kPickers; ++i)
            seed(i);
    }
    void loadCatalogue(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(productsProvider).downloadAll());
        RC_ASSERT(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 2; }));
    }
    QList<TransferItem> lines(int i)
    {
        QList<TransferItem> items;
        for (const ProductRecord& product : devices->device(i).read(allProductsUnfilteredProvider).valueOr({})) {
            for (const ProductVariant& variant : product->variants) {
                const RestockLine& line = kRestockLines[variants.indexOf(variant.id)];
                items.append({*product, variant, line.taken, line.inStorage, line.inShop, line.inStorage});
            }
        }
        return items;
    }
    QVariantMap sessionDocument()
    {
        QVariantList items;
        for (int v = 0; v < variants.size(); ++v)
            items.append(QVariantMap{{RestockSession::kVariantId, variants[v]}, {RestockSession::kQuantity, kRestockLines[v].taken},
                {RestockSession::kFoundStock, kRestockLines[v].inStorage}});
        return {{RestockSession::kSavedByDeviceId, QStringLiteral("till-1")}, {RestockSession::kItems, items}};
    }
    // The device's picking list holds the shared list (as restored when it opens).
    void seed(int i)
    {
        TransferNotifier& transfer = devices->device(i).notifier(transferProvider);
        transfer.setFromLocation({storage, QStringLiteral("Storage")});
        transfer.setToLocation({shop, QStringLiteral("Shop Floor")});
        transfer.setItems(lines(i));
    }
    qint64 at(const QString& variant, const QString& location)
    {
        fakes::FakeShopifyStore& store = devices->shop();
        return store.item(store.variant(variant).itemId).levels[location].available;
    }
    // Submits on the device and waits until it ends or the kill waited for strikes; then
    // starts the killed device again with its list. Gives the outcome (none when killed).
    std::optional<TransferOutcome> submit(int i)
    {
        auto outcome = std::make_shared<std::optional<TransferOutcome>>();
        devices->start([](state::ProviderContainer& device, QDateTime now, std::shared_ptr<std::optional<TransferOutcome>> outcome)
                           -> QCoro::Task<> {
            try {
                *outcome = co_await submitTransfer(device, now, false);
            } catch (const std::exception& e) {
                *outcome = TransferOutcome{TransferOutcome::Kind::failed, errorMessage(e)};
            }
        }(devices->device(i), devices->now(), outcome));
        RC_ASSERT(processUntil([&] { return outcome->has_value() || devices->killed(); }, 30000));
        const bool killed = devices->killed();
        devices->clearFaults();
        if (killed) {
            restart(i);
            return std::nullopt;
        }
        if ((*outcome)->kind != TransferOutcome::Kind::completed)
            RC_LOG() << "device " << i << ": " << (*outcome)->message.toStdString() << "\n";
        return *outcome;
    }
    void restart(int i)
    {
        devices->restart(i);
        loadCatalogue(i);
        seed(i);
    }
    // The shared list is marked submitted.
    bool submitted()
    {
        const std::optional<QVariantMap> session = await(devices->device(0).read(restockRepositoryProvider)->getSession());
        return session && FirestoreRestockRepository::isCompleted(*session);
    }
    void check()
    {
        bool allMoved = true;
        for (int v = 0; v < variants.size(); ++v) {
            const RestockLine& line = kRestockLines[v];
            const qint64 moved = at(variants[v], shop) - line.inShop;
            RC_ASSERT(moved == 0 || moved == line.taken);
            RC_ASSERT(at(variants[v], storage) + at(variants[v], shop) == line.inStorage + line.inShop);
            allMoved = allMoved && moved == line.taken;
        }
        if (submitted())
            RC_ASSERT(allMoved);
    }
};

using RestockCommand = rc::state::Command<RestockModel, RestockShop>;

int restockPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct SubmitList : RestockCommand {
    int device = restockPick(0, kPickers);
    RestockFault fault = RestockFault(restockPick(0, 5));
    const char* call = kRestockCalls[restockPick(0, 2)];
    void run(const RestockModel&, RestockShop& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        switch (fault) {
        case RestockFault::none: break;
        case RestockFault::lostAnswer: devices.loseAnswer(call); break;
        case RestockFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
        case RestockFault::killBefore: devices.killAt(call, false); break;
        case RestockFault::killAfter: devices.killAt(call, true); break;
        }
        const bool before = shop.submitted();
        const std::optional<TransferOutcome> outcome = shop.submit(device);
        // Submitted once: never again, on either device.
        if (outcome && outcome->kind == TransferOutcome::Kind::completed)
            RC_ASSERT(!before);
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Submit(device " << device << ", " << kRestockFaultNames[int(fault)];
        if (fault != RestockFault::none)
            os << " at " << call;
        os << ")";
    }
};

// The device's restock screen saves the whole list meanwhile; after the submission the
// list is gone and the save is refused.
struct SaveWholeList : RestockCommand {
    int device = restockPick(0, kPickers);
    void run(const RestockModel&, RestockShop& shop) const override
    {
        try {
            await(restock::persistRestockSession(shop.devices->device(device), shop.sessionDocument(), {shop.variants[0]}, true));
        } catch (const std::exception& e) {
            RC_LOG() << "save on device " << device << ": " << errorMessage(e).toStdString() << "\n";
        }
        shop.check();
    }
    void show(std::ostream& os) const override { os << "SaveWholeList(device " << device << ")"; }
};

struct RestartPicker : RestockCommand {
    int device = restockPick(0, kPickers);
    void run(const RestockModel&, RestockShop& shop) const override
    {
        shop.restart(device);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(RestockTransferStateMachine, EachRestockMovesEachLineOnce)
{
    test::checkStateMachine(
        [] {
            RestockShop shop;
            rc::state::check(
                RestockModel{}, shop, rc::state::gen::execOneOfWithArgs<SubmitList, SubmitList, SaveWholeList, RestartPicker>());
            // Without faults, the device holding the submission (or either) finishes it.
            for (int i = 0; i < kPickers && !shop.submitted(); ++i)
                shop.submit(i);
            RC_ASSERT(shop.submitted());
            shop.check();
        },
        test::StateMachineRuns{15, 8});
}

} // namespace
