/*
 * Sets up two devices on one shared store file so that tests can make their actions overlap. Test
 * data goes in and comes out through a third store instance, the writer, which belongs to neither
 * device. The devices do not take up such data through these helpers by themselves: a test puts
 * its records, calls load for a device, and then opens sheets on that device's window. Sheets are
 * closed through a hook before the devices stop.
 */
#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/pos/pos_settlement.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/payables/bank_providers.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/held_commit_store.h"
#include "support/wait.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ravelin::test {

// Two devices of the shop on two instances of the embedded store over one file, the
// first able to stop inside its own commit while the second acts, with a window for
// each device's sheets and a clock at 2 June 2025.
class BankSheetsFixture : public ::testing::Test {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
    static inline const QDateTime kNow = QDateTime(QDate(2025, 6, 2), QTime(10, 0));

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        writer = deviceStore(dir.filePath("store.sqlite"), nullptr, std::chrono::milliseconds(100));
        // Only the first device gets the wrapper that can hold a commit; the second opens the same
        // file through a plain instance and can go on meanwhile.
        heldA = std::make_shared<HeldCommitStore>(deviceStore(dir.filePath("store.sqlite"), nullptr, std::chrono::milliseconds(100)));
        start(a, heldA, "device-a");
        start(b, deviceStore(dir.filePath("store.sqlite"), nullptr, std::chrono::milliseconds(100)), "device-b");
        window.resize(1000, 800);
        window.show();
        windowB.resize(1000, 800);
        windowB.show();
    }
    void TearDown() override
    {
        closeSheets();
        b.stop();
        a.stop();
    }
    // Deletes the sheets the test opened, before the devices stop.
    virtual void closeSheets() {}
    // The name also picks the sign-in file, device-a.sqlite or device-b.sqlite, so the devices
    // share their documents but not their sign-in.
    void start(SecondDevice& slot, std::shared_ptr<platform::DocumentStore> store, const QString& name)
    {
        slot.start({std::move(store), kStoreId, [] { return kNow; }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                    authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath(name + ".sqlite"), name))}});
    }
    // The device's statements and ledger read as they stand in the store.
    static void load(SecondDevice& slot)
    {
        // Both providers are invalidated before either is loaded, so that ensureLoaded reads the
        // store again instead of settling for an earlier load.
        slot.container().invalidate(bankStatementsProvider);
        slot.container().invalidate(bankLedgerProvider);
        await(slot.container().notifier(bankStatementsProvider).ensureLoaded());
        await(slot.container().notifier(bankLedgerProvider).ensureLoaded());
    }

    QString path(const QString& relative) const { return "stores/" + kStoreId + "/" + relative; }
    void put(const QString& relative, const QVariantMap& data) { await(writer->set(path(relative), data)); }
    QVariantMap doc(const QString& relative) { return await(writer->get(path(relative))).data; }
    qsizetype count(const QString& collection)
    {
        return await(writer->get(platform::Query(path(collection)))).documents.size();
    }

    // Midnight in local time, in the same year as the fixed clock.
    static QDateTime day(int month, int dayOfMonth) { return QDate(2025, month, dayOfMonth).startOfDay(); }
    void putLine(const QString& id, const QString& description, double amount, const QDateTime& date = day(5, 30))
    {
        // The line names statement st0, which is not written here; a test that needs that
        // statement puts it itself.
        BankLedgerEntry line{id, date, description, amount, std::nullopt, "st0"};
        line.importedAt = date;
        put("bank_ledger/" + id, line.toMap());
    }
    void putStatement(const QString& id, const QDateTime& start, const QDateTime& end, std::optional<double> opening,
        std::optional<double> closing, const QDateTime& imported = day(6, 1))
    {
        // The argument order differs from this helper's own: closing balance and end date come
        // before opening balance and start date. Both balances are optional doubles, so swapping
        // them would still compile.
        BankStatement statement = BankStatement::create(closing, end, BankFileFormat::csv, opening, start, 0);
        statement.id = id;
        statement.importDate = imported;
        put("bank_statements/" + id, statement.toMap());
    }
    void putSettlement(const QString& date, qint64 netPence, qint64 transactions = 3, qint64 feesPence = 0,
        std::optional<QDateTime> expected = std::nullopt, PosSettlementStatus status = PosSettlementStatus::closed)
    {
        PosSettlement settlement;
        // The date is both a field and the document id, so a second put for the same date replaces
        // the first. Amounts are whole pence: 1250 stands for 12.50 pounds.
        settlement.date = date;
        settlement.status = status;
        settlement.netCardPayoutPence = netPence;
        settlement.transactionCount = transactions;
        settlement.stripeFeesPence = feesPence;
        settlement.expectedPayoutDate = expected;
        put("posSettlements/" + date, settlement.toMap());
    }
    PosSettlement settlementOf(const QString& date) { return PosSettlement::fromMap(doc("posSettlements/" + date)); }
    // Counts what the device's provider holds at this moment, without loading or waiting.
    static qsizetype pending(SecondDevice& slot) { return slot.container().read(pendingStripePayoutsProvider).size(); }

    // The transient messages shown over the widget's window, newest last.
    static QStringList messages(const QWidget* anyInWindow)
    {
        // Searches the whole window the widget sits in, so any sheet or child will do as the
        // starting point.
        QStringList texts;
        for (const QLabel* label : anyInWindow->window()->findChildren<QLabel*>(QStringLiteral("transientMessage")))
            texts.append(label->text());
        return texts;
    }

    // Destroyed last, after the windows, devices and stores declared below it, because the
    // database files lie in it.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> writer;
    std::shared_ptr<HeldCommitStore> heldA;
    SecondDevice a;
    SecondDevice b;
    QWidget window;
    QWidget windowB;
};

} // namespace ravelin::test
