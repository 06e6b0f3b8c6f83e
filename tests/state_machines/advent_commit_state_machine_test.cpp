// Committing one gift set to stock as a state machine: two devices commit it, meet lost
// answers, refusals and kills at the online store's calls (the draft order, its
// completion, the bar adjustment) with a start again on the same disk, rename it, let
// minutes pass so that a stopped device's claim can be taken over, and abandon a commit
// that moved nothing. After every command the shop bottle and the bar shot have left
// once at most, and never twice, and a committed set has taken both; at the end, with
// the faults gone, committing finishes it with each taken once.
#include "fakes/fake_shopify_store.h"
#include "models/pricing/advent_set.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/advent_commit.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/pricing/firestore_advent_repository.h"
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

// Random sequences of commands run against one simulated shop shared by the devices, and are
// judged by what the store and the saved set hold afterwards, not by a predicted model. Each
// command acts through one device's providers or on the shared clock, then ends in the same check
// of stock, orders and commit progress. A fault is armed just before a commit and cleared when
// that commit ends. A device has to be settled after every start, because commits work from the
// set as that device lists it.
constexpr int kCommitters = 2;
constexpr qint64 kShopBefore = 5;
constexpr qint64 kBarBefore = 20;
// CommitSet draws an index from 0 to 3 into this array, so a name added here is not picked until
// that range grows too.
const char* const kAdventCalls[] = {"CreateBarTab", "FinaliseBarTab", "CompleteDraftOrder", "MoveInventory"};

// The order matters: CommitSet casts a drawn 0 to 4 to this type, and show uses the same number to
// index the names below.
enum class AdventFault { none, lostAnswer, refusal, killBefore, killAfter };
const char* const kAdventFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after"};

// Empty because no command has a precondition: any order of commands is valid, and expectations
// come from reading the stored set and the stock.
struct AdventModel {};

struct AdventShop {
    std::unique_ptr<test::ShopDevices> devices;
    QString shop, bar, bottle, shot, setId;

    // The order of steps counts: the devices exist before line() asks their store for item ids,
    // setId is known before listed() compares against it, and the set is saved before settle()
    // waits for it to appear.
    AdventShop()
    {
        test::ShopDevices::Options options;
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& store = devices->shop();
        shop = store.addLocation(QStringLiteral("Shop"));
        bar = store.addLocation(QStringLiteral("Bar"));
        bottle = store.product(store.addProduct(QStringLiteral("Glen Example 70cl"), {QStringLiteral("45.00")})).variantIds[0];
        store.stock(store.variant(bottle).itemId, shop, kShopBefore);
        shot = store.product(store.addProduct(QStringLiteral("Bar - Glen 2.5cl"), {QStringLiteral("5.20")}, "ACTIVE", {"Bar"}))
                   .variantIds[0];
        store.stock(store.variant(shot).itemId, bar, kBarBefore);

        AdventSet set = AdventSet::create(QStringLiteral("Whisky Advent"), AdventPreset::advent25, std::nullopt, 24, devices->now());
        setId = set.id;
        set.lines = {line(bottle, AdventSource::shopBottle), line(shot, AdventSource::barShot)};
        await(devices->device(0).notifier(adventSetsProvider).save(set));
        for (int i = 0; i < kCommitters; ++i)
            settle(i);
    }
    AdventSetLine line(const QString& variantId, AdventSource source)
    {
        AdventSetLine line;
        line.variantId = variantId;
        line.productTitle = QStringLiteral("Bottle ") + variantId;
        line.source = source;
        line.inventoryItemId = devices->shop().variant(variantId).itemId;
        // This matches neither starting count, 5 or 20; the checks here measure against those two
        // constants instead.
        line.stockAtAdd = 10;
        return line;
    }
    // The device knows its locations and lists the set.
    void settle(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        device.notifier(shopLocationIdProvider).set(shop);
        device.notifier(barLocationIdProvider).set(bar);
        // Commits start from the listing, so going on before the set arrives would test a
        // half-started device. If it never arrives, the property fails here.
        RC_ASSERT(processUntil([&] { return listed(device).has_value(); }, 10000));
    }
    std::optional<AdventSet> listed(state::ProviderContainer& device)
    {
        for (const AdventSet& set : device.read(adventSetsProvider))
            if (set.id == setId)
                return set;
        return std::nullopt;
    }
    // Reads through device 0 whichever device acted, and fetches that device afresh each time
    // since a restart may have replaced it. The set must exist, as the result is dereferenced
    // unchecked; no command deletes it.
    AdventSet stored()
    {
        return *await(devices->device(0).read(adventRepositoryProvider)->getSet(setId)).set;
    }
    // Units gone since the start: 5 before and 4 available now gives 1. Stock put back beyond the
    // start would give a negative number, which check() also rejects.
    qint64 taken(const QString& variant, const QString& location, qint64 before)
    {
        fakes::FakeShopifyStore& store = devices->shop();
        return before - store.item(store.variant(variant).itemId).levels[location].available;
    }
    qint64 bottlesTaken() { return taken(bottle, shop, kShopBefore); }
    qint64 shotsTaken() { return taken(shot, bar, kBarBefore); }
    // Commits the set as the device lists it and waits until it ends or the kill
    // waited for strikes; then starts the killed device again. Gives the failure.
    QString commit(int i)
    {
        auto failure = std::make_shared<QString>();
        // The listing may lag behind the other device's work, and that is wanted: the commit has
        // to cope with a stale copy. The stored set is only a fallback.
        const AdventSet shown = listed(devices->device(i)).value_or(stored());
        // The lambda captures nothing and takes all it needs as parameters, because a coroutine's
        // frame keeps its parameters, while captures would die with the temporary lambda. The
        // shared string likewise lives as long as either side needs it.
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, AdventSet set, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await commitAdventSetToStock(device, set, AdventCosting());
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                }
            }(devices->device(i), shown, failure));
        // A killed commit may never finish, so waiting for done alone would run into the time
        // limit. A commit that throws still counts as done, since the exception is caught inside.
        RC_ASSERT(processUntil([&] { return *done || devices->killed(); }, 30000));
        // The kill is noted before the faults are cleared, and they are cleared before the
        // restart, so a fault at a call this commit never reached cannot strike later work.
        const bool killed = devices->killed();
        devices->clearFaults();
        if (killed) {
            devices->restart(i);
            settle(i);
        } else if (!failure->isEmpty()) {
            // Failure is only logged, since a refusal is a permitted outcome; the callers judge by
            // check() or the stored status.
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        }
        return *failure;
    }
    void check()
    {
        const qint64 bottles = bottlesTaken();
        const qint64 shots = shotsTaken();
        // The two counts are tested separately because an interrupted commit may rest at 1 bottle
        // and 0 shots. Only a committed set needs both.
        RC_ASSERT(bottles == 0 || bottles == 1);
        RC_ASSERT(shots == 0 || shots == 1);
        // A second order would be wrong even if the stock counts still looked right.
        RC_ASSERT(devices->shop().data().orderOrder.size() <= 1);
        const AdventSet set = stored();
        if (set.status == AdventSetStatus::committed)
            RC_ASSERT(bottles == 1 && shots == 1);
        // A commit that moved nothing holds no claim once it has ended.
        if (set.commitProgress && set.commitProgress->nothingMoved())
            RC_ASSERT(bottles == 0 && shots == 0);
    }
};

using AdventCommand = rc::state::Command<AdventModel, AdventShop>;

// RapidCheck narrows inRange at small sizes, so early cases would draw little but the lowest
// value; the fixed nominal size opens the full range from the start. The upper bound is excluded:
// (0, 5) gives 0 to 4.
int adventPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct CommitSet : AdventCommand {
    int device = adventPick(0, kCommitters);
    AdventFault fault = AdventFault(adventPick(0, 5));
    const char* call = kAdventCalls[adventPick(0, 4)];
    void run(const AdventModel&, AdventShop& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        switch (fault) {
        case AdventFault::none: break;
        case AdventFault::lostAnswer: devices.loseAnswer(call); break;
        case AdventFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
        case AdventFault::killBefore: devices.killAt(call, false); break;
        case AdventFault::killAfter: devices.killAt(call, true); break;
        }
        shop.commit(device);
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Commit(device " << device << ", " << kAdventFaultNames[int(fault)];
        if (fault != AdventFault::none)
            os << " at " << call;
        os << ")";
    }
};

struct AbandonCommit : AdventCommand {
    int device = adventPick(0, kCommitters);
    void run(const AdventModel&, AdventShop& shop) const override
    {
        // Read before the attempt, because a successful abandon changes the progress the
        // expectation rests on.
        const AdventSet before = shop.stored();
        QString failure;
        try {
            await(shop.devices->device(device).notifier(adventSetsProvider).abandonCommit(shop.setId));
        } catch (const std::exception& e) {
            failure = errorMessage(e);
        }
        // Refused exactly when something may have moved.
        const bool moved = before.commitProgress && !before.commitProgress->nothingMoved();
        // Demands refusal and success alike: with no progress on an uncommitted set the right side
        // is false, so failure must be empty; once something may have moved, or the set is
        // committed, an error must have come back.
        RC_ASSERT(failure.isEmpty() != (moved || before.status == AdventSetStatus::committed));
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Abandon(device " << device << ")"; }
};

struct RenameSet : AdventCommand {
    int device = adventPick(0, kCommitters);
    void run(const AdventModel&, AdventShop& shop) const override
    {
        const AdventSet before = shop.stored();
        const QString name = before.name + QStringLiteral("!");
        await(shop.devices->device(device).notifier(adventSetsProvider).saveEdits(shop.setId, [name](AdventSet& set) {
            set.name = name;
        }));
        const AdventSet after = shop.stored();
        // The renaming device may hold an older copy, so this catches an edit that writes the
        // whole set back and wipes or revives a claim.
        RC_ASSERT(after.commitProgress == before.commitProgress);
        RC_ASSERT(after.status == before.status);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Rename(device " << device << ")"; }
};

struct MinutesPass : AdventCommand {
    void run(const AdventModel&, AdventShop& shop) const override
    {
        // Advances the devices' clock instead of waiting; the check after it shows that time alone
        // moves no stock.
        shop.devices->advance(std::chrono::minutes(6));
        shop.check();
    }
    void show(std::ostream& os) const override { os << "MinutesPass"; }
};

struct RestartCommitter : AdventCommand {
    int device = adventPick(0, kCommitters);
    void run(const AdventModel&, AdventShop& shop) const override
    {
        // Unlike a kill, this start comes between commands, with no commit of this test under way
        // on the device.
        shop.devices->restart(device);
        shop.settle(device);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(AdventCommitStateMachine, BottlesLeaveTheShopOncePerSet)
{
    test::checkStateMachine(
        [] {
            AdventShop shop;
            // CommitSet is listed twice, so about one command in three is a commit.
            rc::state::check(AdventModel{}, shop,
                rc::state::gen::execOneOfWithArgs<CommitSet, CommitSet, AbandonCommit, RenameSet, MinutesPass, RestartCommitter>());
            // Without faults, and once any claim has grown old, either device finishes it.
            shop.devices->advance(std::chrono::minutes(6));
            // The status is read again before each turn, so the second device commits only if the
            // first left the set unfinished.
            for (int i = 0; i < kCommitters && shop.stored().status != AdventSetStatus::committed; ++i)
                shop.commit(i);
            RC_ASSERT(shop.stored().status == AdventSetStatus::committed);
            RC_ASSERT(shop.bottlesTaken() == 1);
            RC_ASSERT(shop.shotsTaken() == 1);
        },
        test::StateMachineRuns{20, 8});
}

} // namespace
