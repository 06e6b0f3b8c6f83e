/*
 * Checks how the ledger, VAT rate and expense payee providers turn stored documents into lists and
 * values. The tests write raw documents first, then sign in and wait for the provider to take them
 * in; two of them also check that nothing is read before sign-in.
 */
#include "providers/payables/bank_providers.h"

#include "platform/crash_log.h"
#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/vat_category_rates_provider.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

class BankProvidersTest : public test::SignedInStore {
protected:
    void put(const QString& relative, const QVariantMap& data) { await(store->set(collection(relative), data)); }
    void putLine(const QString& id, const QDateTime& date)
    {
        BankLedgerEntry line{id, date, "Line " + id, -10, std::nullopt, "s1"};
        line.importedAt = date;
        put("bank_ledger/" + id, line.toMap());
    }
    static qsizetype timesLogged(const QString& text)
    {
        // Counts over the whole log; when there is none to read, the count is 0.
        return platform::CrashLog::read().value_or(QString()).count(text);
    }
};

TEST_F(BankProvidersTest, TheLedgerLeavesOutALineThatCannotBeReadNamesItOnceAndCountsIt)
{
    putLine("b2", now.addDays(-1));
    putLine("b1", now.addDays(-2));
    // The date is valid and only the amount, a word instead of a number, makes this line
    // unreadable.
    put("bank_ledger/bad", {{"id", "bad"}, {"date", "2025-06-01T00:00:00.000"}, {"description", "Odd"}, {"amount", "ten"}});
    signIn();
    ASSERT_TRUE(processUntil([&] { return container->read(bankLedgerProvider).size() == 2; }));
    const QList<BankLedgerEntry>& lines = container->read(bankLedgerProvider);
    // b2 was written first but is dated a day later, so the list follows the date, oldest first,
    // and not the order of writing.
    EXPECT_EQ(lines[0].id, "b1");
    EXPECT_EQ(lines[1].id, "b2");
    BankLedgerNotifier& ledger = container->notifier(bankLedgerProvider);
    EXPECT_EQ(ledger.unreadableCount(), 1);
    const QString named = "FIRESTORE bank ledger: the line bad is left out";
    EXPECT_EQ(timesLogged(named), 1);

    await(ledger.reload());
    // The reload meets the bad line again but must not log it a second time.
    EXPECT_EQ(timesLogged(named), 1);
    await(store->remove(collection("bank_ledger/bad")));
    await(ledger.reload());
    EXPECT_EQ(ledger.unreadableCount(), 0);
}

TEST_F(BankProvidersTest, TheStoresVatRatesReplaceTheDefaultsOfTheCategoriesTheyName)
{
    // Three cases in one: utilities changes a default, wages sets a rate where there was none, and
    // retired names no category.
    put("config/vat_category_rates", {{"rates", QVariantMap{{"utilities", 0.05}, {"wages", 0.2}, {"retired", 0.1}}}});
    start();
    // Without a store nothing is read: every category has its default rate.
    const VatCategoryRates defaults = container->read(vatCategoryRatesProvider);
    // Leaves time for an unwanted read to arrive before the defaults are compared again.
    processFor(200);
    EXPECT_EQ(container->read(vatCategoryRatesProvider), defaults);
    EXPECT_EQ(defaults.size(), 19);
    EXPECT_EQ(defaults.value(BankCategory::utilities), 0.2);
    EXPECT_EQ(defaults.value(BankCategory::wages), std::nullopt);

    signIn();
    // The default is 0.2, so seeing 0.05 shows that the stored rates have arrived.
    ASSERT_TRUE(processUntil([&] { return container->read(vatCategoryRatesProvider).value(BankCategory::utilities) == 0.05; }));
    const VatCategoryRates rates = container->read(vatCategoryRatesProvider);
    // Still 19, as the unknown name adds no entry.
    EXPECT_EQ(rates.size(), 19);
    EXPECT_EQ(rates.value(BankCategory::wages), 0.2);
    EXPECT_EQ(rates.value(BankCategory::rent), 0.2);
    EXPECT_EQ(rates.value(BankCategory::insurance), std::nullopt);
    EXPECT_EQ(vatRatesInForce({}), defaults);
}

TEST_F(BankProvidersTest, APayeeDeletedLeavesTheListAtOnceAndTheStoreAfter)
{
    put("expense_payees/p1", {{"id", "p1"}, {"name", "British Gas"}});
    // Only this payee is marked inactive; the other two have no such field and count as active.
    put("expense_payees/p2", {{"id", "p2"}, {"name", "Anglian Water"}, {"active", false}});
    put("expense_payees/p3", {{"id", "p3"}, {"name", "acme lettings"}});
    start();
    // Signed out, nothing is watched.
    processFor(200);
    EXPECT_TRUE(container->read(expensePayeesProvider).isEmpty());

    signIn();
    ASSERT_TRUE(processUntil([&] { return container->read(expensePayeesProvider).size() == 3; }));
    ExpensePayeesNotifier& payees = container->notifier(expensePayeesProvider);
    QStringList active;
    for (const ExpensePayee& payee : payees.active())
        active << payee.name;
    EXPECT_EQ(active, (QStringList{"British Gas", "acme lettings"}));

    // The task is kept and not awaited yet, so the next check sees the list before the removal has
    // been waited for.
    QCoro::Task<> removing = payees.remove("p1");
    EXPECT_EQ(container->read(expensePayeesProvider).size(), 2);
    await(std::move(removing));
    EXPECT_FALSE(await(store->get(collection("expense_payees/p1"))).exists);
    EXPECT_TRUE(processUntil([&] { return container->read(expensePayeesProvider).size() == 2; }));
}

} // namespace
