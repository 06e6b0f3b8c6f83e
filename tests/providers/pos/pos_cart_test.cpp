/*
 * Tests the cart a till is ringing up, the carts parked beside it, the cart panel's share of the
 * window and the choice of stock location for a new line. The cart tests act through notifiers
 * taken from a provider container, then check either the notifier's state or the raw text in the
 * box it saves to. Saves run on after the change that starts them, so a test waits for them before
 * it looks in a box. A restart drops the container and builds another on the same directory, so
 * the cart seen afterwards has come from disk. The location rows need no fixture and call one
 * function directly.
 */
#include "support/core/signed_in_store.h"

#include "models/online_store/shopify_product.h"
#include "platform/crash_log.h"
#include "providers/auth_provider.h"
#include "providers/pos/pos_settings.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "support/wait.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

const QString kGin = QStringLiteral("gid://shopify/ProductVariant/1");
const QString kRum = QStringLiteral("gid://shopify/ProductVariant/2");

// Signed-in fixture with both cart boxes open. The accessors look their notifier up in the current
// container at each call, so they still work after a restart; a reference kept across one would
// dangle.
class Till : public test::SignedInStore {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the boxes and the sign-in below build on it. Each
        // opening is awaited, so tests can read and write the boxes directly.
        SignedInStore::SetUp();
        await(boxes.open(PosCartNotifier::kBox));
        await(boxes.open(ParkedCartsNotifier::kBox));
        signIn();
    }
    PosCartNotifier& cart() { return container->notifier(posCartProvider); }
    ParkedCartsNotifier& parked() { return container->notifier(parkedCartsProvider); }
    // The saved value itself, read past the notifier; an invalid QVariant means that nothing is
    // stored.
    QVariant draft() { return boxes.box(PosCartNotifier::kBox).get(PosCartNotifier::kDataKey); }
    // Repeated calls use one variant id, so they raise the quantity of a single line.
    void addGin(double price = 30.0) { cart().addItem("Gin", "gid://shopify/Location/1", kGin, "70cl", price, std::nullopt); }
    // Stands for a kill and a restart: the container goes, and a new one reads the
    // boxes through a box store of its own on the same files.
    void restart()
    {
        // A save still under way when the container goes could leave the files behind the state
        // that the test compares with.
        cart().waitForSaves();
        parked().waitForSaves();
        // The container goes before the box store is replaced: after an earlier restart it holds a
        // bare pointer to the old one.
        container.reset();
        reopened = std::make_unique<platform::BoxStore>();
        reopened->init(dir.path());
        await(reopened->open(PosCartNotifier::kBox));
        await(reopened->open(ParkedCartsNotifier::kBox));
        startAgain({state::overrideWithValue(boxStoreProvider, reopened.get())});
    }
    // The assertion in here ends only this helper, not the test that called it.
    void startAgain(std::vector<state::ProviderOverride> extra = {})
    {
        container.reset();
        start(std::move(extra));
        // A new container has not yet learned that the user is signed in, so it is asked to look
        // again and the test waits for the answer.
        container->notifier(authNotifierProvider).refresh();
        ASSERT_TRUE(test::processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedIn; }));
    }
    void awardAccount(const QString& id, qint64 balance)
    {
        // The customer id contains slashes, which would split the document path, so the path uses
        // safeId while the field keeps the id as it is.
        await(store->set(collection("loyalty/" + LoyaltyAccount::safeId(id)),
            {{"customerId", id}, {"customerName", "Someone"}, {"pointsBalance", balance}}));
    }

    // Empty until the first restart; from then on it owns the box store that the container points
    // at.
    std::unique_ptr<platform::BoxStore> reopened;
};

// Three gins become one line of 3 at the first price, 30, although the third was rung up at 45.
// Two corkages with the same title and price stay two lines, which makes three lines in all, and
// the quantity of 0 is raised to 1.
TEST_F(Till, LinesMergeByVariantAndCustomLinesNeverDo)
{
    addGin(30.0);
    addGin(30.0);
    addGin(45.0);
    cart().addCustomItem("Corkage", 2, 5.0);
    cart().addCustomItem("Corkage", 0, 5.0);
    const PosCartState& c = cart().state();
    ASSERT_EQ(c.items.size(), 3);
    EXPECT_EQ(c.items[0].quantity, 3);
    EXPECT_EQ(c.items[0].unitPrice, 30.0) << "the first price stays";
    // The id is "custom:" and a random (version 4) UUID: its third group starts with 4 and its
    // fourth with 8, 9, a or b. The random part is what keeps equal custom lines apart.
    const QRegularExpression custom("^custom:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (int i : {1, 2}) {
        EXPECT_TRUE(custom.match(c.items[i].variantId).hasMatch()) << c.items[i].variantId.toStdString();
        EXPECT_TRUE(c.items[i].isCustom);
        EXPECT_EQ(c.items[i].variantTitle, "Custom");
        EXPECT_EQ(c.items[i].sourceLocationId, std::nullopt);
    }
    EXPECT_NE(c.items[1].variantId, c.items[2].variantId);
    EXPECT_EQ(c.items[1].quantity, 2);
    EXPECT_EQ(c.items[2].quantity, 1);
}

TEST_F(Till, QuantityDiscountAndEmailOperations)
{
    addGin();
    cart().updateQty(kGin, 500);
    EXPECT_EQ(cart().state().items[0].quantity, 500);
    cart().toggleExcludeFromDiscount(kGin);
    EXPECT_TRUE(cart().state().items[0].excludedFromDiscount);
    // Zero and a negative quantity both remove the line. The first pass adds to the 500 gins
    // above, the second starts from an empty cart.
    for (qint64 gone : {0, -1}) {
        addGin();
        cart().updateQty(kGin, gone);
        EXPECT_TRUE(cart().state().items.isEmpty()) << gone;
    }

    // A percentage given together with an amount wins: 300 pence and 10 percent leave 10 percent
    // and 0 pence. A negative amount is stored as 0.
    cart().applyManualDiscount(300, "Staff", 10);
    EXPECT_EQ(cart().state().manualDiscountPercent, 10);
    EXPECT_EQ(cart().state().manualDiscountPence, 0);
    EXPECT_EQ(cart().state().discountLabel, "Staff");
    cart().applyManualDiscount(-50, std::nullopt, 0);
    EXPECT_EQ(cart().state().manualDiscountPence, 0);
    EXPECT_EQ(cart().state().manualDiscountPercent, 0);
    EXPECT_EQ(cart().state().discountLabel, std::nullopt);
    cart().applyManualDiscount(250, "Damaged", 0);
    EXPECT_EQ(cart().clearDiscount().manualDiscountPence, 0);

    cart().setCustomerEmail("  typed@example.com ");
    // Text that is blank once trimmed is ignored, so the address typed before it stays.
    cart().setCustomerEmail("   ");
    EXPECT_EQ(cart().state().customerEmail, "typed@example.com");
    cart().applyGiftCardTender("gid://shopify/GiftCard/1", "AB12", 2000);
    EXPECT_EQ(cart().clearGiftCardTender().giftCardId, std::nullopt);
}

// The account arrives from a look-up some time after setCustomer returns. The balances differ, 240
// and 75, so points left over from the previous customer would show.
TEST_F(Till, AttachingACustomerNeverShowsTheLastOnesPoints)
{
    const QString ann = "gid://shopify/Customer/1";
    const QString bea = "gid://shopify/Customer/2";
    awardAccount(ann, 240);
    awardAccount(bea, 75);
    addGin();
    cart().setCustomerEmail("typed@example.com");
    cart().setCustomer(ann, "Ann", std::nullopt);
    ASSERT_TRUE(test::processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
    EXPECT_EQ(cart().state().loyaltyAccount->pointsBalance, 240);
    EXPECT_EQ(cart().state().customerEmail, "typed@example.com") << "a customer without an e-mail keeps the typed one";
    // Gives both redemption fields a value other than zero, so the zeros expected below prove that
    // changing the customer resets them.
    cart().applyLoyaltyRedemption(120, 12);

    cart().setCustomer(bea, "Bea", "bea@example.com");
    EXPECT_EQ(cart().state().customerId, bea);
    EXPECT_EQ(cart().state().loyaltyAccount, std::nullopt) << "no account until Bea's is found";
    EXPECT_EQ(cart().state().redeemPence, 0);
    EXPECT_EQ(cart().state().redeemPointsSpent, 0);
    ASSERT_TRUE(test::processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
    EXPECT_EQ(cart().state().loyaltyAccount->customerId, bea);
    EXPECT_EQ(cart().state().loyaltyAccount->pointsBalance, 75);

    // A customer changed while the look-up runs wins over its answer.
    cart().setCustomer(ann, "Ann", std::nullopt);
    // No events are processed between the two calls, so Ann's look-up has not answered yet when
    // the customer is cleared.
    cart().clearCustomer();
    EXPECT_EVENTUALLY_EQ(cart().state().customerId, std::nullopt);
    EXPECT_EQ(cart().state().loyaltyAccount, std::nullopt);
}

TEST_F(Till, TheDraftSurvivesARestartAndAnEmptiedCartRemovesIt)
{
    addGin();
    cart().addCustomItem("Corkage", 1, 4.5);
    cart().setCustomer("gid://shopify/Customer/9", "Cy", "cy@example.com");
    cart().applyManualDiscount(0, "Staff", 10);
    PosCartState before = cart().state();
    // A restored cart is expected without a loyalty account, so the copy to compare with drops it.
    before.loyaltyAccount.reset();

    restart();
    EXPECT_EQ(cart().state(), before);

    cart().clear();
    cart().waitForSaves();
    EXPECT_FALSE(draft().isValid());

    // A customer alone does not make a draft worth saving: without lines the restart gives a
    // default cart.
    cart().setCustomer("gid://shopify/Customer/9", "Cy", std::nullopt);
    restart();
    EXPECT_EQ(cart().state(), PosCartState()) << "a cart without lines is not kept";
}

TEST_F(Till, QuickChangesReachTheDraftInOrder)
{
    // Two hundred quick saves are followed by one more. If an older save could land last, the box
    // would hold some count up to 200 instead of 7.
    for (int i = 0; i < 200; ++i)
        addGin();
    cart().updateQty(kGin, 7);
    cart().waitForSaves();
    EXPECT_EQ(PosCartState::fromJsonText(draft().toString().toUtf8()).items.first().quantity, 7);
}

TEST_F(Till, AnUnreadableDraftIsKeptAsideNotOverwritten)
{
    // The container goes first, so the bad text is already in the box when a new notifier reads
    // it.
    container.reset();
    platform::Box box = boxes.box(PosCartNotifier::kBox);
    // This is valid JSON, but the variant id is a number where text belongs, and that makes the
    // whole draft unreadable.
    box.put(PosCartNotifier::kDataKey, QStringLiteral(R"({"items": [{"variantId": 7}]})"));
    startAgain();
    EXPECT_EQ(cart().state(), PosCartState());
    addGin();
    cart().waitForSaves();

    // With the live key taken out, what remains is the copy set aside; it must hold the original
    // text unchanged, while the live key holds the new one-line cart.
    QStringList aside = box.keys();
    aside.removeAll(PosCartNotifier::kDataKey);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside.first().startsWith("data.corrupt-")) << aside.first().toStdString();
    EXPECT_EQ(box.get(aside.first()).toString(), R"({"items": [{"variantId": 7}]})");
    EXPECT_EQ(PosCartState::fromJsonText(draft().toString().toUtf8()).items.size(), 1);
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("pos-cart-draft"));
}

TEST_F(Till, TwoCartsParkedAndRecalled)
{
    addGin();
    cart().setCustomer("gid://shopify/Customer/1", "Ann", std::nullopt);
    // A copy, because the cart is cleared once it has been parked.
    const PosCartState first = cart().state();
    const QString firstId = parked().park(first, "Ann");
    cart().clear();
    cart().addItem("Rum", std::nullopt, kRum, "Default Title", 25.0, std::nullopt);
    cart().updateQty(kRum, 3);
    const PosCartState second = cart().state();
    // Moves the fixture's clock, so the two carts get different times and the check after the
    // restart can tell whose time was stored.
    now = now.addSecs(90);
    const QString secondId = parked().park(second, "10:01");
    cart().clear();
    EXPECT_NE(firstId, secondId);
    ASSERT_EQ(parked().state().size(), 2);
    // itemCount adds up units, not lines: one line of 3 rums counts 3.
    EXPECT_EQ(parked().state()[1].itemCount(), 3);

    restart();
    ASSERT_EQ(parked().state().size(), 2);
    EXPECT_EQ(parked().state()[0].label, "Ann");
    EXPECT_EQ(parked().state()[1].parkedAt, now);
    PosCartState firstStored = first;
    firstStored.loyaltyAccount.reset();
    EXPECT_EQ(parked().state()[0].cart, firstStored);

    // Recalling one restores it and removes only that parked cart.
    cart().restore(parked().state()[1].cart);
    // Restoring only fills the cart. The parked entry leaves the list through this second call, by
    // its id, so the other parked cart stays.
    parked().remove(secondId);
    PosCartState secondStored = second;
    secondStored.loyaltyAccount.reset();
    EXPECT_EQ(cart().state(), secondStored);
    ASSERT_EQ(parked().state().size(), 1);
    EXPECT_EQ(parked().state()[0].id, firstId);

    cart().restore(parked().state()[0].cart);
    parked().remove(firstId);
    EXPECT_EQ(cart().state().customerId, "gid://shopify/Customer/1");
    // A recalled cart is the ordinary draft again, so it survives the restart on its own while the
    // parked list stays empty.
    restart();
    EXPECT_TRUE(parked().state().isEmpty());
    EXPECT_EQ(cart().state().items.first().variantId, kGin);
}

TEST_F(Till, AnUnreadableParkedListIsKeptAside)
{
    container.reset();
    platform::Box box = boxes.box(ParkedCartsNotifier::kBox);
    // One entry without an id makes the whole list unreadable. It is set aside as it was, and
    // parking goes on with a fresh list.
    box.put(ParkedCartsNotifier::kDataKey, QStringLiteral(R"([{"label": "no id", "cart": {}}])"));
    startAgain();
    EXPECT_TRUE(parked().state().isEmpty());
    addGin();
    parked().park(cart().state(), "Later");
    parked().waitForSaves();
    QStringList aside = box.keys();
    aside.removeAll(ParkedCartsNotifier::kDataKey);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(box.get(aside.first()).toString(), R"([{"label": "no id", "cart": {}}])");
}

TEST_F(Till, ParkedCartReadsTolerateMissingLabelsAndTimes)
{
    // A missing label reads as empty and a time that cannot be parsed becomes the time passed in;
    // neither loses the cart.
    const QList<ParkedCart> read = ParkedCart::listFromJsonText(
        R"([{"id": "p1", "cart": {"items": [{"variantId": "v", "quantity": 2}]}, "parkedAt": "soon"}])", now);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].label, "");
    EXPECT_EQ(read[0].parkedAt, now);
    EXPECT_EQ(read[0].itemCount(), 2);
}

TEST_F(Till, CartPanelShare)
{
    // The stored 0.55 is not accepted and 0.4 is used in its place. Below, 0.6 is taken and saved,
    // while 0.45 is ignored and changes neither the state nor the preference.
    prefs->setDouble("pos_cart_fraction", 0.55);
    auto& share = container->notifier(posCartFractionProvider);
    EXPECT_EVENTUALLY_EQ(share.state(), 0.4);
    share.set(0.6);
    EXPECT_EQ(share.state(), 0.6);
    share.set(0.45);
    EXPECT_EQ(share.state(), 0.6);
    EXPECT_EQ(prefs->getDouble("pos_cart_fraction"), 0.6);
}

TEST(SourceLocation, ForANewLine)
{
    // Without a shop count the variant has no level at the shop at all, which is not the same data
    // as a level of 0.
    auto variantWith = [](qint64 bar, std::optional<qint64> shop) {
        ProductVariant variant;
        variant.inventoryLevels.append({"bar", "Bar", bar});
        if (shop)
            variant.inventoryLevels.append({"shop", "Shop", *shop});
        return variant;
    };
    struct Row {
        const char* name;
        QString title;
        ProductVariant variant;
        std::optional<QString> bar, shop, expected;
    };
    // A missing or empty bar id gives the shop, and a title naming the bar gives the bar even at 0
    // stock. Otherwise the bar needs stock and the shop a count of exactly 0 or none: 3 and 0 give
    // the bar, 3 and -2 the shop.
    const Row rows[] = {
        {"no bar location", "Gin", variantWith(5, 0), std::nullopt, "shop", "shop"},
        {"an empty bar location", "Gin", variantWith(5, 0), "", "shop", "shop"},
        {"a bar product whatever its stock", "Brindle's Bar Negroni", variantWith(0, 9), "bar", "shop", "bar"},
        {"stock only at the bar", "Gin", variantWith(3, 0), "bar", "shop", "bar"},
        {"a negative shop count keeps it at the shop", "Gin", variantWith(3, -2), "bar", "shop", "shop"},
        {"no shop location and 1 at the bar", "Gin", variantWith(1, std::nullopt), "bar", std::nullopt, "bar"},
        {"no level at the shop counts as 0", "Gin", variantWith(1, std::nullopt), "bar", "shop", "bar"},
        {"nothing at the bar", "Gin", variantWith(0, 0), "bar", "shop", "shop"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sourceLocationForLine(row.title, row.variant, row.bar, row.shop), row.expected) << row.name;
}

} // namespace
