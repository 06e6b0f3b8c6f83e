/*
 * Checks that stored credit cards come out of their provider in name order, and that categorising
 * a card line rewrites its category fields. Both tests write their documents first and only then
 * start the container and sign in, so the providers load what is already stored. Outcomes are read
 * from the providers and, for the card line, from the stored document too.
 */
#include "providers/payables/credit_card_providers.h"

#include "providers/payables/bank_providers.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class CreditCardProviders : public test::SignedInStore {
protected:
    void put(const QString& relative, const QVariantMap& data) { await(store->set(collection(relative), data)); }
};

TEST_F(CreditCardProviders, TheCardsComeByNameWithTheirMappings)
{
    CsvColumnMapping mapping;
    mapping.dateColumn = "Date";
    mapping.descriptionColumn = "Details";
    mapping.amountColumn = "Amount";
    // Amex is expected first although it is stored second. It is also inactive and has no mapping,
    // yet stays in the list.
    const QList<CreditCard> cards{{"c2", "Barclaycard", true, mapping}, {"c1", "Amex", false, std::nullopt}};
    for (const CreditCard& card : cards) {
        EXPECT_EQ(CreditCard::fromMap(card.toMap()), card);
        put("cc_cards/" + card.id, card.toMap());
    }
    // A card stored without the flag is in use.
    EXPECT_TRUE(CreditCard::fromMap({{"id", "c3"}, {"name", "Visa"}}).isActive);
    start();
    signIn();
    ASSERT_TRUE(processUntil([&] { return container->read(creditCardsProvider).size() == 2; }));
    EXPECT_EQ(container->read(creditCardsProvider), (QList<CreditCard>{cards[1], cards[0]}));
}

TEST_F(CreditCardProviders, CategorisingACardLineWritesItsCategoryFieldsAndCanMakeARule)
{
    CreditCardLedgerEntry line;
    line.id = "cc1";
    line.cardId = "c1";
    line.date = now;
    line.description = "AMAZON MKTP";
    line.amount = 24;
    // Stored so that its removal can be seen: the change below gives no VAT amount, and the field
    // goes.
    line.vatAmount = 4;
    put("cc_ledger/cc1", line.toMap());
    EXPECT_EQ(CreditCardLedgerEntry::fromMap(line.toMap()), line);
    start();
    signIn();
    CreditCardLedgerNotifier& ledger = container->notifier(creditCardLedgerProvider);
    // Brings the stored line into the notifier's state, which is compared after the update.
    await(ledger.reload());
    ASSERT_EQ(ledger.state().size(), 1);

    LedgerCategoryChange change;
    change.autoAssign = true;
    change.customCategoryId = "cat9";
    change.vatExempt = true;
    await(ledger.updateCategory("cc1", BankCategory::other, change));
    const QVariantMap stored = await(store->get(collection("cc_ledger/cc1"))).data;
    EXPECT_EQ(stored.value("categoryId").toString(), "other");
    EXPECT_EQ(stored.value("customCategoryId").toString(), "cat9");
    EXPECT_TRUE(stored.value("autoAssigned").toBool());
    EXPECT_TRUE(stored.value("vatExempt").toBool());
    EXPECT_FALSE(stored.contains("vatAmount"));
    EXPECT_EQ(ledger.state()[0].customCategoryId, "cat9");
    // With autoAssign set, the line's description became the pattern of a new rule.
    const QList<BankCategoryRule>& rules = container->read(bankCategoryRulesProvider);
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].pattern, "AMAZON MKTP");
    EXPECT_EQ(rules[0].customCategoryId, "cat9");

    // Booked again by hand: what is not given goes.
    await(ledger.updateCategory("cc1", BankCategory::postage, {}));
    const QVariantMap again = await(store->get(collection("cc_ledger/cc1"))).data;
    EXPECT_EQ(again.value("categoryId").toString(), "postage");
    EXPECT_FALSE(again.contains("customCategoryId"));
    EXPECT_FALSE(again.contains("vatExempt"));
    EXPECT_FALSE(again.value("autoAssigned").toBool());
    // Without autoAssign no second rule is made, and the first one stays.
    EXPECT_EQ(container->read(bankCategoryRulesProvider).size(), 1);
}

} // namespace
