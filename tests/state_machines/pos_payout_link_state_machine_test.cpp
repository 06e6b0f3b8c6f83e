// Till payouts linked to bank credits from two devices as a state machine: each links a
// credit to a day, meeting lost answers, refusals and kills before or after its write,
// with a start again on the same disk, and one device is held inside its link (at its
// write, before the store sees it) while the other links the same credit to another day
// or another credit to the same day. After every command every link is stored on both
// sides (the credit names the day and the day is reconciled with the credit), a link
// that ended without a failure is stored, and the held link, beaten to it, fails having
// written nothing.
#include "models/payables/bank_ledger_entry.h"
#include "models/pos/pos_settlement.h"
#include "providers/payables/bank_providers.h"
#include "providers/store_id_provider.h"
#include "support/core/device_fault_stores.h"
#include "support/core/device_work.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::CommitFault;

namespace {

constexpr int kPayoutDevices = 2;
const char* const kPayoutDays[] = {"2025-05-29", "2025-05-30", "2025-05-31", "2025-06-01"};
const char* const kPayoutCredits[] = {"credit-1", "credit-2", "credit-3", "credit-4"};

struct PayoutModel {};

struct PayoutBook {
    test::DeviceFaultStores faults;
    std::unique_ptr<test::ShopDevices> devices;

    PayoutBook()
    {
        test::ShopDevices::Options options;
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        faults.install(options);
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        for (const char* day : kPayoutDays) {
            PosSettlement settlement;
            settlement.date = QString::fromLatin1(day);
            settlement.status = PosSettlementStatus::closed;
            settlement.netCardPayoutPence = 25000;
            settlement.transactionCount = 5;
            put(QStringLiteral("posSettlements/") + settlement.date, settlement.toMap());
        }
        for (const char* id : kPayoutCredits) {
            BankLedgerEntry line{QString::fromLatin1(id), QDateTime(QDate(2025, 6, 2), QTime(0, 0)), QStringLiteral("STRIPE"), 250};
            line.sourceStatementId = QStringLiteral("st");
            line.importedAt = line.date;
            put(QStringLiteral("bank_ledger/") + line.id, line.toMap());
        }
    }
    void put(const QString& relative, const QVariantMap& data)
    {
        await(devices->documents().set(devices->collection(relative), data));
    }
    QVariantMap doc(const QString& relative) { return await(devices->documents().get(devices->collection(relative))).data; }
    std::optional<QString> dayOfCredit(const QString& credit)
    {
        const std::optional<QString> day = BankLedgerEntry::fromMap(doc(QStringLiteral("bank_ledger/") + credit)).matchedPosSettlementId;
        return day && !day->isEmpty() ? day : std::nullopt;
    }
    PosSettlement settlement(const QString& day) { return PosSettlement::fromMap(doc(QStringLiteral("posSettlements/") + day)); }
    bool linked(const QString& credit, const QString& day)
    {
        const PosSettlement stored = settlement(day);
        return dayOfCredit(credit) == day && stored.bankTransactionId == credit && stored.status == PosSettlementStatus::reconciled;
    }
    bool free(const QString& credit, const QString& day)
    {
        return !dayOfCredit(credit) && !settlement(day).bankTransactionId;
    }
    test::CommitFaultStore& store(int i) { return faults.of(i); }
    static QCoro::Task<> linkOn(state::ProviderContainer& on, QString credit, QString day)
    {
        co_await on.notifier(bankLedgerProvider).ensureLoaded();
        co_await on.notifier(bankLedgerProvider).linkPosSettlement(credit, day);
    }
    test::DeviceWorkOutcome run(int i, const QString& credit, const QString& day)
    {
        const test::DeviceWorkOutcome outcome = test::runOnDevice(
            *devices, i, [credit, day](state::ProviderContainer& on) { return linkOn(on, credit, day); }, faults.killed, 30000,
            [&] { store(i).disarm(); });
        RC_ASSERT(outcome.settled);
        if (!outcome.failure.isEmpty())
            RC_LOG() << "device " << i << ": " << outcome.failure.toStdString() << "\n";
        return outcome;
    }
    // Every link stored on one side is stored on the other, each credit is one day's
    // payout and each day has one credit.
    void check()
    {
        for (const char* credit : kPayoutCredits) {
            if (const std::optional<QString> day = dayOfCredit(QString::fromLatin1(credit)))
                RC_ASSERT(linked(QString::fromLatin1(credit), *day));
        }
        for (const char* day : kPayoutDays) {
            const PosSettlement stored = settlement(QString::fromLatin1(day));
            if (stored.bankTransactionId)
                RC_ASSERT(dayOfCredit(*stored.bankTransactionId) == QString::fromLatin1(day));
            else
                RC_ASSERT(stored.status == PosSettlementStatus::closed);
        }
    }
};

using PayoutCommand = rc::state::Command<PayoutModel, PayoutBook>;

int payoutPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

// A device links a credit to a day, its write meeting a fault.
struct Link : PayoutCommand {
    int device = payoutPick(0, kPayoutDevices);
    int credit = payoutPick(0, 4);
    int day = payoutPick(0, 4);
    CommitFault fault = *rc::gen::element(CommitFault::none, CommitFault::none, CommitFault::lostAnswer, CommitFault::refusal,
        CommitFault::killBefore, CommitFault::killAfter);
    void run(const PayoutModel&, PayoutBook& world) const override
    {
        const QString creditId = QString::fromLatin1(kPayoutCredits[credit]);
        const QString dayId = QString::fromLatin1(kPayoutDays[day]);
        const bool wasFree = world.free(creditId, dayId);
        world.store(device).arm(QStringLiteral("/posSettlements/"), fault);
        const test::DeviceWorkOutcome outcome = world.run(device, creditId, dayId);
        world.check();
        if (!outcome.killed && outcome.failure.isEmpty())
            RC_ASSERT(world.linked(creditId, dayId));
        if (wasFree && fault == CommitFault::none)
            RC_ASSERT(outcome.failure.isEmpty());
        if (fault == CommitFault::refusal || fault == CommitFault::killBefore)
            RC_ASSERT(!wasFree || world.free(creditId, dayId));
    }
    void show(std::ostream& os) const override
    {
        os << "Link(device " << device << ", " << kPayoutCredits[credit] << " to " << kPayoutDays[day] << ", "
           << test::kCommitFaultNames[int(fault)] << ")";
    }
};

// Both devices inside one link at once: the held one waits at its write while the other
// links the same credit to another day, or another credit to the same day; the held one
// then goes on, is refused, and nothing of it is written.
struct LinkWhileOtherLinks : PayoutCommand {
    int held = payoutPick(0, kPayoutDevices);
    int credit = payoutPick(0, 4);
    int day = payoutPick(0, 4);
    bool sameCredit = *rc::gen::arbitrary<bool>();
    void run(const PayoutModel&, PayoutBook& world) const override
    {
        const QString creditId = QString::fromLatin1(kPayoutCredits[credit]);
        const QString dayId = QString::fromLatin1(kPayoutDays[day]);
        const QString otherCredit = sameCredit ? creditId : QString::fromLatin1(kPayoutCredits[(credit + 1) % 4]);
        const QString otherDay = sameCredit ? QString::fromLatin1(kPayoutDays[(day + 1) % 4]) : dayId;
        if (!world.free(creditId, dayId) || !world.free(otherCredit, otherDay))
            return;
        test::ShopDevices& devices = *world.devices;
        devices.holdStoreWrite(held, QStringLiteral("/posSettlements/"));
        auto heldFailure = std::make_shared<QString>();
        const std::shared_ptr<const bool> heldDone = devices.start(
            [](state::ProviderContainer& on, QString credit, QString day, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await PayoutBook::linkOn(on, credit, day);
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                }
            }(devices.device(held), creditId, dayId, heldFailure));
        RC_ASSERT(test::processUntil([&] { return *heldDone || devices.holding(); }, 30000));
        RC_ASSERT(!*heldDone);
        const test::DeviceWorkOutcome other = world.run(1 - held, otherCredit, otherDay);
        RC_ASSERT(other.failure.isEmpty());
        RC_ASSERT(world.linked(otherCredit, otherDay));
        devices.release();
        RC_ASSERT(test::processUntil([&] { return *heldDone; }, 30000));
        RC_ASSERT(heldFailure->contains(QStringLiteral("already")));
        RC_ASSERT(!world.linked(creditId, dayId));
        const bool heldSideUntouched
            = sameCredit ? !world.settlement(dayId).bankTransactionId.has_value() : !world.dayOfCredit(creditId).has_value();
        RC_ASSERT(heldSideUntouched);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "LinkWhileOtherLinks(held device " << held << ", " << kPayoutCredits[credit] << " to " << kPayoutDays[day]
           << ", the other " << (sameCredit ? "the same credit" : "the same day") << ")";
    }
};

struct RestartPayoutDevice : PayoutCommand {
    int device = payoutPick(0, kPayoutDevices);
    void run(const PayoutModel&, PayoutBook& world) const override
    {
        world.devices->restart(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(PosPayoutLinkStateMachine, TwoDevicesLinkingPayoutsAtOnceNeverLeaveAHalfLinkNorLinkOneThingTwice)
{
    test::checkStateMachine(
        [] {
            PayoutBook world;
            rc::state::check(PayoutModel{}, world,
                rc::state::gen::execOneOfWithArgs<Link, Link, LinkWhileOtherLinks, LinkWhileOtherLinks, RestartPayoutDevice>());
        },
        test::StateMachineRuns{20, 8});
}

} // namespace
