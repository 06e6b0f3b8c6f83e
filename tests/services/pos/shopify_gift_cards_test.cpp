/*
 * Runs the gift-card calls against a fake online store that holds cards, logs the requests it gets
 * and can be told to fail or answer late. Most checks look at both ends of a call: the variables
 * that were sent and the state of the card afterwards. The central distinction is between a
 * refusal, raised as a ShopifyException, and a call that may have been carried out, raised as its
 * own exception and settled afterwards by looking for the sale's note. Issuing takes pence, while
 * debits and the balances returned are in pounds.
 */
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/store_outcome_unknown.h"
#include "services/pos/gift_card_maybe_issued.h"
#include "services/pos/shopify_gift_cards_api.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyData;
using ravelin::test::await;
using Fault = ravelin::fakes::FakeShopifyStore::Fault;

namespace {

struct GiftCardsFixture : ravelin::test::ShopifyFixture {
    ShopifyGiftCardsApi giftCards{client};

    QString addCard(const QString& code, qint64 balancePence, bool enabled = true, const QString& note = {})
    {
        // Initial value and balance are equal, so the card starts unspent.
        FakeShopifyData::GiftCard card;
        card.code = code;
        card.initialPence = balancePence;
        card.balancePence = balancePence;
        card.enabled = enabled;
        card.note = note;
        return store.data().addGiftCard(card);
    }
    // The id must belong to a card the store holds, because the search result is dereferenced at
    // once.
    const FakeShopifyData::GiftCard& card(const QString& id) { return *store.data().findGiftCard(id); }
};

} // namespace

TEST_F(GiftCardsFixture, AnIssuedCardHoldsTheValueAndIsRegisteredOnlyToAStoreCustomer)
{
    const QString customer = store.addCustomer({.firstName = "Ann", .lastName = "Lee"});
    const IssuedGiftCard issued = await(giftCards.issueGiftCard(customer, "Order #1001", 2500));
    // The whole input is compared, so an extra field would fail as well. 2500 pence travel as the
    // decimal text "25.00".
    EXPECT_EQ(lastVariables("IssueGiftCard").value("input").toObject(),
        (QJsonObject{{"initialValue", "25.00"}, {"note", "Order #1001"}, {"customerId", customer}}));
    EXPECT_FALSE(lastDocument("IssueGiftCard").contains("@idempotent"));
    const FakeShopifyData::GiftCard& made = card(issued.id);
    EXPECT_EQ(issued.code, made.code);
    EXPECT_EQ(issued.code.size(), 16);
    EXPECT_EQ(issued.lastCharacters, made.code.right(4));
    EXPECT_EQ(made.balancePence, 2500);
    EXPECT_EQ(made.customerId, customer);
    EXPECT_EQ(made.note, "Order #1001");

    // No value, empty text, a bare number and the id of an order: in none of these cases may a
    // customerId be sent, yet the card is still issued.
    for (const std::optional<QString>& notACustomer : {std::optional<QString>(), std::optional<QString>(""),
             std::optional<QString>("12345"), std::optional<QString>("gid://shopify/Order/1")}) {
        await(giftCards.issueGiftCard(notACustomer, "", 1));
        EXPECT_FALSE(lastVariables("IssueGiftCard").value("input").toObject().contains("customerId"))
            << notACustomer.value_or("none").toStdString();
        EXPECT_EQ(lastVariables("IssueGiftCard").value("input").toObject().value("initialValue"), "0.01");
    }
}

TEST_F(GiftCardsFixture, AnIssueAnswerIsReadAsTheStoreGaveItAndAnUncertainOneIsToldApart)
{
    struct Row {
        const char* name;
        QByteArray body;
        QString code;
        QString last;
        QString failure; // empty: issued
        // Set where no card came back but an error speaks of the card itself. The card may exist
        // then, so the caller has to be able to tell this from a plain error such as "Access
        // denied".
        bool maybeIssued = false;
    };
    const Row rows[] = {
        {"no last characters: the code's last four",
            R"({"data":{"giftCardCreate":{"giftCard":{"id":"gid://shopify/GiftCard/9","lastCharacters":null},)"
            R"("giftCardCode":"abcd1234wxyz","userErrors":[]}}})",
            "abcd1234wxyz", "wxyz", {}},
        {"a code shorter than four is its own last characters",
            R"({"data":{"giftCardCreate":{"giftCard":{"id":"gid://shopify/GiftCard/9"},"giftCardCode":"ab","userErrors":[]}}})",
            "ab", "ab", {}},
        {"no code", R"({"data":{"giftCardCreate":{"giftCard":{"id":"gid://shopify/GiftCard/9","lastCharacters":"wxyz"},)"
                    R"("giftCardCode":null,"userErrors":[]}}})",
            "", "wxyz", {}},
        {"user errors", R"({"data":{"giftCardCreate":{"giftCard":null,"userErrors":[{"message":"A"},{"message":"B"}]}}})", {},
            {}, "Gift card creation failed: A; B"},
        {"an error about the card without a card",
            R"({"errors":[{"message":"Internal error"},{"message":"Field gift_card.code timed out"}]})", {}, {},
            "Internal error, Field gift_card.code timed out", true},
        {"nothing at all", R"({"data":{"giftCardCreate":{"giftCard":null,"giftCardCode":null,"userErrors":[]}}})", {}, {},
            "Gift card creation returned no result."},
        {"another error without a card", R"({"errors":[{"message":"Access denied"}]})", {}, {}, "Access denied"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The given body is returned in place of the store's own answer, so no card is made by
        // these calls.
        store.inject({.kind = Fault::Kind::Body, .match = "IssueGiftCard", .body = row.body});
        try {
            const IssuedGiftCard issued = await(giftCards.issueGiftCard({}, "", 500));
            // Getting an answer at all is wrong for a row that names a failure.
            EXPECT_TRUE(row.failure.isEmpty());
            EXPECT_EQ(issued.code, row.code);
            EXPECT_EQ(issued.lastCharacters, row.last);
            EXPECT_EQ(issued.id, "gid://shopify/GiftCard/9");
        } catch (const GiftCardMaybeIssuedException& e) {
            EXPECT_TRUE(row.maybeIssued);
            EXPECT_EQ(e.message(), row.failure);
        } catch (const ShopifyException& e) {
            EXPECT_FALSE(row.maybeIssued);
            EXPECT_EQ(e.message(), row.failure);
        }
    }
    EXPECT_EQ(failureOf(giftCards.issueGiftCard({}, "", 0)), "Gift card creation failed: Initial value must be greater than 0");
    // The rows were answered with prepared bodies and the value of 0 was refused, so the store
    // must hold no card.
    EXPECT_TRUE(store.data().giftCards.isEmpty());
}

TEST_F(GiftCardsFixture, ADebitTakesTheAmountInPoundsAndNeverMoreThanTheBalance)
{
    const QString id = addCard("7kqmp3xwr8njtb5v", 2000);
    // 2000 pence less £12.50 leaves 750 pence, returned as 7.5 pounds.
    EXPECT_DOUBLE_EQ(await(giftCards.debitGiftCard(id, "Order #1002", 12.5)), 7.5);
    EXPECT_EQ(lastVariables("DebitGiftCard"),
        (QJsonObject{{"id", id},
            {"input", QJsonObject{{"debitAmount", QJsonObject{{"amount", "12.50"}, {"currencyCode", "GBP"}}}, {"note", "Order #1002"}}}}));
    EXPECT_EQ(card(id).balancePence, 750);

    // One penny over the balance is refused outright: the debit is not cut down to what is left,
    // and the balance stays at 750.
    EXPECT_EQ(failureOf(giftCards.debitGiftCard(id, "", 7.51)), "Gift card debit failed: The gift card does not have sufficient funds");
    EXPECT_EQ(failureOf(giftCards.debitGiftCard("gid://shopify/GiftCard/404", "", 1)), "Gift card debit failed: Gift card not found");
    EXPECT_EQ(card(id).balancePence, 750);

    store.inject({.kind = Fault::Kind::Body, .match = "DebitGiftCard",
        .body = R"({"data":{"giftCardDebit":{"giftCardDebitTransaction":{"id":"t","giftCard":{"id":"g"}},"userErrors":[]}}})"});
    EXPECT_EQ(await(giftCards.debitGiftCard(id, "", 1)), 0) << "an answer without a balance gives 0";
}

TEST_F(GiftCardsFixture, DebitsOfOneCardAtOnceCannotBothSpendItsBalance)
{
    const QString id = addCard("7kqmp3xwr8njtb5v", 1000);
    // Both debits are created before either is awaited, and the test leaves open which one wins.
    // One takes 700 of the 1000 pence and leaves £3, and the other then finds only 300 and is
    // refused.
    auto first = giftCards.debitGiftCard(id, "till 1", 7);
    auto second = giftCards.debitGiftCard(id, "till 2", 7);
    int refused = 0;
    for (auto* task : {&first, &second}) {
        try {
            EXPECT_DOUBLE_EQ(await(std::move(*task)), 3);
        } catch (const ShopifyException&) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(card(id).balancePence, 300);
}

TEST_F(GiftCardsFixture, ACardIsFoundOnlyByItsWholeCodeAndPickedByItsLastCharacters)
{
    const QString mine = addCard("7kqmp3xwr8njtb5v", 2500);
    addCard("aaaabbbbccccdddd", 900, true, "swapped for 7KQMP3XWR8NJTB5V"); // found by its note, other ending
    addCard("zzzzyyyyxxxxtb5v", 1200); // the same last characters, another code

    // The store's search also looks at notes, so it returns the swapped card as well, which is
    // dropped because its last characters differ. The third card has the right ending but does not
    // match the code searched for, so one card is left.
    const QList<GiftCardInfo> found = await(giftCards.searchGiftCardsByCode(" 7KQM-P3XW r8nj TB5V "));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], (GiftCardInfo{mine, 25.0, "tb5v", true}));
    // Blanks and dashes are removed, but the letters are sent in the case they were typed.
    EXPECT_EQ(lastVariables("FindGiftCards"), (QJsonObject{{"q", "7KQMP3XWr8njTB5V"}}));
    EXPECT_FALSE(lastDocument("FindGiftCards").contains("last_characters"));

    // Empties the log, so that the check below sees only requests made from here on.
    store.clearLog();
    // Length is counted without dashes and blanks, so these come to 4, 4, 7, 0, 0 and 21
    // characters.
    for (const char* tooShortOrLong : {"tb5v", "TB-5V", "r8njtb5", "- -", "", "123456789012345678901"})
        EXPECT_TRUE(await(giftCards.searchGiftCardsByCode(tooShortOrLong)).isEmpty()) << tooShortOrLong;
    EXPECT_TRUE(store.operations().isEmpty()) << "what cannot be a whole code is never sent";
}

TEST_F(GiftCardsFixture, ASearchAndTheOutstandingBalanceLeaveOutDisabledAndEmptyCards)
{
    for (int i = 0; i < 600; ++i)
        addCard(QStringLiteral("card%1").arg(i, 8, 10, QLatin1Char('0')), 150);
    addCard("disabled00001111", 5000, false);
    addCard("emptycard0002222", 0);

    // 600 cards of 150 pence make £900. The disabled card would add another £50 if it were
    // counted.
    EXPECT_DOUBLE_EQ(await(giftCards.outstandingGiftCardBalance()), 900);
    // The cards do not fit in one answer. Three requests, the last one carrying a cursor, show
    // that the pages are followed to the end.
    EXPECT_EQ(count("OutstandingGiftCards"), 3);
    EXPECT_TRUE(lastVariables("OutstandingGiftCards").value("after").isString());
    EXPECT_TRUE(await(giftCards.searchGiftCardsByCode("disabled00001111")).isEmpty());
    EXPECT_TRUE(await(giftCards.searchGiftCardsByCode("emptycard0002222")).isEmpty());

    // A missing list must raise an error, because an empty result would tell the caller that no
    // such card exists.
    store.inject({.kind = Fault::Kind::Body, .match = "FindGiftCards", .body = R"({"data":{"giftCards":null}})"});
    EXPECT_EQ(failureOf(giftCards.searchGiftCardsByCode("emptycard0002222")), "The online store's answer has no gift-card list");
    // Another page is announced without a cursor to ask for it. Asking again without one would
    // start from the first page, so the call has to fail and not return a partial or repeated sum.
    store.inject({.kind = Fault::Kind::Body, .match = "OutstandingGiftCards",
        .body = R"({"data":{"giftCards":{"nodes":[],"pageInfo":{"hasNextPage":true,"endCursor":null}}}})"});
    EXPECT_TRUE(failureOf(giftCards.outstandingGiftCardBalance()).contains("gave no cursor to the next page"));
}

// A debit or a new card answered after the client gave up: the store did it once, the
// call raises the unknown outcome, and the reads by the sale's note tell it was done.
TEST_F(GiftCardsFixture, ALostAnswerIsAnUnknownOutcomeThatTheNoteResolves)
{
    // This client gives up before the store's answer, which is held back for 1500 ms. The
    // fixture's own client does the reads afterwards.
    ShopifyGiftCardsApi impatient{makeClient(60'000, 300)};
    const QString id = addCard("7kqmp3xwr8njtb5v", 2000);
    const QString debitNote = "POS redemption — #1005";
    // Shows that the note is unknown beforehand, so finding it later proves that the late debit
    // was made.
    EXPECT_FALSE(await(giftCards.hasDebit(id, debitNote)));
    store.answerLate("giftCardDebit", 1500);
    try {
        await(impatient.debitGiftCard(id, debitNote, 5));
        ADD_FAILURE() << "expected an unknown outcome";
    } catch (const StoreOutcomeUnknown& e) {
        EXPECT_EQ(e.message(),
            "The gift card debit may have been done: no clear answer came back from the online store "
            "(127.0.0.1 did not respond within 1 second).");
    }
    EXPECT_TRUE(await(giftCards.hasDebit(id, debitNote)));
    EXPECT_FALSE(await(giftCards.hasDebit(id, "POS redemption — #1006")));
    // One debit of 500 from 2000. A request repeated after the time-out would have left 1000.
    EXPECT_EQ(card(id).balancePence, 1500);
    EXPECT_EQ(card(id).transactions.size(), 1);
    EXPECT_EQ(count("DebitGiftCard"), 1);
    // An unknown card raises an error and not "no debit", which a caller could take as leave to
    // debit again.
    EXPECT_EQ(failureOf(giftCards.hasDebit("gid://shopify/GiftCard/404", debitNote)),
        "The online store has no gift card gid://shopify/GiftCard/404");

    const QString saleNote = "Sold via POS — #1005";
    // A card from another order whose note differs only in its last digit, so a loose comparison
    // of notes would find it too early.
    addCard("", 500, true, "Sold via POS — #1004");
    EXPECT_FALSE(await(giftCards.findIssuedByNote(saleNote)));
    store.answerLate("giftCardCreate", 1500);
    EXPECT_THROW(await(impatient.issueGiftCard({}, saleNote, 2500)), StoreOutcomeUnknown);
    // The debited card, the one from the other order and the new one. A second issue would make it
    // four.
    ASSERT_EQ(store.data().giftCards.size(), 3);
    const FakeShopifyData::GiftCard& made = store.data().giftCards.last();
    // The full code cannot be recovered this way: the card found by its note has an empty code and
    // only its id and last four characters.
    EXPECT_EQ(await(giftCards.findIssuedByNote(saleNote)), (IssuedGiftCard{"", made.id, made.code.right(4)}));
    EXPECT_EQ(count("IssueGiftCard"), 1);
}

TEST_F(GiftCardsFixture, ARefusalOrAFailureBeforeSendingIsNotAnUnknownOutcome)
{
    const QString id = addCard("7kqmp3xwr8njtb5v", 500);
    const QString note = "POS redemption — #1007";
    struct Row {
        const char* name;
        // Without a fault the store itself refuses, as £6 is more than the £5 on the card. The
        // other rows ask for £1, which the balance would cover, so their failure comes from the
        // fault alone.
        std::optional<Fault> fault;
        double pounds;
    };
    const Row rows[] = {
        {"user error", std::nullopt, 6},
        {"throttled", Fault{.kind = Fault::Kind::Throttled, .match = "DebitGiftCard"}, 1},
        {"400", Fault{.kind = Fault::Kind::HttpStatus, .match = "DebitGiftCard", .status = 400}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fault)
            store.inject(*row.fault);
        // Handlers are tried in order, so the unknown outcome is caught ahead of the general
        // exception, which might otherwise take it for a refusal.
        try {
            await(giftCards.debitGiftCard(id, note, row.pounds));
            ADD_FAILURE() << "expected a refusal";
        } catch (const StoreOutcomeUnknown&) {
            ADD_FAILURE() << "a refusal is not an unknown outcome";
        } catch (const ShopifyException&) {
        }
    }
    // After all the rows no debit carries the note and the balance is untouched, so each refusal
    // left nothing behind.
    EXPECT_FALSE(await(giftCards.hasDebit(id, note)));
    EXPECT_EQ(card(id).balancePence, 500);
}
