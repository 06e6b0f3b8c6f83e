// A statement imported through the sheet on the fake cloud database, read back from it.
#include "models/payables/bank_ledger_entry.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "screens/finance/bank/statement_import_sheet.h"
#include "support/bank_statement_files.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// Runs one import of a generated 30-line Lloyds file from the sheet down to a fake Firestore and
// reads the result back. The device store sits on a local SQLite file with the fake cloud behind
// it, and the provider container hands that store to the sheet. The test drives the sheet through
// mapping, preview and import, then queries the same store for the statement, its transactions and
// the ledger entries that point back to it.
const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

TEST(StatementImportOnTheCloud, TheStatementAndItsLedgerLinesAreStoredAndReadBack)
{
    // Declared first so that it is destroyed last, after the cloud, store and container that work
    // with files inside it.
    QTemporaryDir dir;
    platform::CrashLog::init();
    const std::unique_ptr<fakes::FakeFirestore> cloud = test::makeFakeFirestore(dir.filePath("cloud"));
    const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
    test::SecondDevice device;
    state::ProviderContainer& container = device.start({store, kStoreId, [] { return QDateTime::currentDateTime(); },
        nullptr, {OperationJournal::kBox},
        {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "till-1"))}});
    QWidget window;
    window.resize(1000, 800);
    window.show();

    const QByteArray bytes = test::lloydsStatementFile(30);
    QFile file(dir.filePath("lloyds.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes, so the sheet finds the whole file on disk.
    file.close();
    {
        // The sheet has a block of its own, so it is gone before the store is read and the device
        // stopped. It is destroyed before its parent window, which therefore does not delete it
        // again.
        payables::StatementImportSheet sheet(container, file.fileName(), &window);
        sheet.show();
        await(sheet.load());
        ASSERT_EQ(sheet.phase(), payables::ImportPhase::mapping);
        await(sheet.finishMapping());
        ASSERT_EQ(sheet.phase(), payables::ImportPhase::preview);
        sheet.actionButton()->click();
        EXPECT_TRUE(processUntil([&] { return !sheet.isVisible(); }, 30000));
        bool announced = false;
        for (const QLabel* label : window.findChildren<QLabel*>())
            announced = announced || label->text() == "30 transactions imported. 30 new, 0 already in the ledger.";
        EXPECT_TRUE(announced);
    }

    // The id comes from the file's bytes alone, which lets the test find the record without asking
    // the sheet.
    const QString statementId = statementIdOfFile(bytes);
    const QString root = "stores/" + kStoreId + "/";
    const BankStatement statement = BankStatement::fromMap(await(store->get(root + "bank_statements/" + statementId)).data);
    EXPECT_EQ(statement.transactionCount, 30);
    EXPECT_EQ(statement.startDate.date(), QDate(2025, 4, 1));
    const auto lines = await(store->get(platform::Query(root + "bank_statements/" + statementId + "/transactions"))).documents;
    EXPECT_EQ(lines.size(), 30);
    const auto ledger = await(store->get(platform::Query(root + "bank_ledger"))).documents;
    ASSERT_EQ(ledger.size(), 30);
    QStringList descriptions;
    for (const platform::DocumentSnapshot& line : ledger) {
        const BankLedgerEntry entry = BankLedgerEntry::fromMap(line.data);
        EXPECT_EQ(entry.sourceStatementId, statementId);
        descriptions.append(entry.description);
    }
    // The comma belongs to the description, so finding the text whole shows that the field was not
    // split into two columns.
    EXPECT_TRUE(descriptions.contains("BRITISH GAS, ENERGY"));
    device.stop();
}

} // namespace
