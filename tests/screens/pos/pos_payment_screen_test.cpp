/*
 * Checks the payment page, from the text of the tendered field to the finished receipt. The parser
 * is tested alone first. PaymentScreen then builds the page from a bare payment record and looks
 * at what it shows and refuses, while PaymentOnStore gives it a real line item and a fake online
 * store, so that paying runs through the sale road to an order. Both fixtures build the page with
 * the route's own builder and record the locations the router opens. The page, the sale road and
 * the tests share the payment-busy provider, which must be back to false once a payment ends or
 * the page closes.
 */
#include "providers/shell/till_idle_providers.h"
#include "screens/pos/pos_payment_screen.h"

#include "models/pos/pos_payment.h"
#include "navigation/page_context.h"
#include "navigation/route_declaration.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/area_registry.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/pos/pos_settings.h"
#include "registry/application_areas.h"
#include "screens/pos/help/pos_payment_help.h"
#include "screens/pos/till_fixture.h"
#include "screens/pos/till_screen_fixture.h"
#include "support/wait.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

TEST(ParseTenderedPence, TheFieldTextsAndThePenceTheyGive)
{
    // An empty pence with an empty refusal means that nothing was typed, which is no mistake; "0"
    // is a real amount of 0 pence.
    struct Row {
        QString text;
        qint64 amountToCharge;
        std::optional<qint64> pence;
        QString refusal;
    };
    // Two limits apply. For a total of 1000 pence the first is 100 × 1000 = 100000, so "1000"
    // passes and "1000.01", 100001 pence, does not; with a total of 0 it is 0, so "5" is refused.
    // For 10'000'000 pence that limit would be £10,000,000, so "2000000" runs into the till's own
    // £1,000,000 instead.
    const std::vector<Row> rows = {
        {"£20", 1000, 2000, ""},
        {"£1,000.50", 100000, 100050, ""},
        {"1000", 1000, 100000, ""}, // exactly 100 × the total
        {"1000.01", 1000, std::nullopt, "Too large — the amount tendered can be at most 100 × the total (£1000.00)."},
        {"5", 0, std::nullopt, "Too large — the amount tendered can be at most 100 × the total (£0.00)."},
        {"0", 0, 0, ""},
        {"", 1000, std::nullopt, ""},
        {"2000000", 10'000'000, std::nullopt, "Too large — the till takes at most £1,000,000.00."},
        {"-5", 1000, std::nullopt, "An amount cannot be below £0.00."},
    };
    for (const Row& row : rows) {
        const typed_money::Reading reading = parseTenderedPence(row.text, row.amountToCharge);
        EXPECT_EQ(reading.pence, row.pence) << row.text.toStdString();
        EXPECT_EQ(reading.refusal, row.refusal) << row.text.toStdString();
    }
}

class PaymentScreen : public test::TillScreenFixture {
protected:
    void SetUp() override
    {
        TillScreenFixture::SetUp();
        startTill();
        routeSignedIn();
        // Done before the listener is connected, so opened starts empty.
        router.go("/pos/payment");
        QObject::connect(&router, &navigation::Router::locationChanged, &router,
            [this](const QString& location, const QVariant&) { opened.append(location); });
    }
    QWidget* build(const QVariant& arguments)
    {
        const std::optional<navigation::RouteMatch> match = navigation::matchRoute(router.routes(), "/pos/payment");
        // The new page is built before reset() destroys the old one, so two pages exist for a
        // moment. Pointers into the earlier page are dead after this call.
        page.reset(match->route->builder({*match, arguments, *container, router}));
        page->resize(800, 900);
        page->show();
        return page.get();
    }
    PosPaymentScreen* open(const PosPaymentArgs& args)
    {
        // Gives null when the builder returns another kind of page, as it does without a payment
        // record.
        return qobject_cast<PosPaymentScreen*>(build(QVariant::fromValue(args)));
    }
    // Asks whether the widget would show if its window did, so the answer rests on the page's own
    // hiding and not on the desktop. A missing widget counts as not shown.
    static bool shown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }
    // The summary card's rows, label and amount.
    static QList<std::pair<QString, QString>> summaryRows(const PosPaymentScreen* screen)
    {
        auto* grid = qobject_cast<QGridLayout*>(screen->findChild<QWidget*>("paymentSummary")->layout());
        QList<std::pair<QString, QString>> rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // itemAtPosition() returns null for an empty cell, so it is tested before its widget
            // is used. Rows without a label in both columns are left out.
            auto* left = grid->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget()) : nullptr;
            auto* right = grid->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget()) : nullptr;
            if (left && right)
                rows.append({left->text(), right->text()});
        }
        return rows;
    }

    std::unique_ptr<QWidget> page;
    QStringList opened;
};

// A record without line items: enough for what the page shows and refuses, not for completing a
// sale.
PosPaymentArgs sale(qint64 subtotal)
{
    return PosPaymentArgs{.clearCart = true, .subtotalPence = subtotal};
}

TEST_F(PaymentScreen, TheSummaryListsWhatMakesTheAmountToCharge)
{
    struct Row {
        const char* name;
        PosPaymentArgs args;
        QString title;
        QList<std::pair<QString, QString>> rows;
    };
    // The total is subtotal − reduction + tip − gift card: 5000 − 500 + 250 − 1000 = 3750, and
    // 4300 − 680 − 620 = 3000. An empty reduction label falls back to "Discount". In the last row
    // the 300 pence lower the total to 700 although no gift-card row is listed, because that row
    // depends on the card's id.
    const std::vector<Row> rows = {
        {"a plain sale", sale(1234), "Payment — £12.34", {{"Sale total", "£12.34"}, {"Total to charge", "£12.34"}}},
        {"a reduction with an empty label, a tip, a gift card with its last four",
            {.subtotalPence = 5000,
                .tipPence = 250,
                .reductionPence = 500,
                .reductionLabel = "",
                .giftCardId = "gid://shopify/GiftCard/1",
                .giftCardPence = 1000,
                .giftCardLast4 = "1234"},
            "Payment — £37.50",
            {{"Sale total", "£50.00"}, {"Discount", "−£5.00"}, {"Gratuity", "£2.50"}, {"Gift card ••1234", "−£10.00"},
                {"Total to charge", "£37.50"}}},
        {"the reduction's own label, a gift card without its last four",
            {.subtotalPence = 4300,
                .reductionPence = 680,
                .reductionLabel = "Discount + Loyalty (250 pts)",
                .giftCardId = "gid://shopify/GiftCard/1",
                .giftCardPence = 620},
            "Payment — £30.00",
            {{"Sale total", "£43.00"}, {"Discount + Loyalty (250 pts)", "−£6.80"}, {"Gift card", "−£6.20"},
                {"Total to charge", "£30.00"}}},
        {"a gift-card amount without a card is no row", {.subtotalPence = 1000, .giftCardPence = 300},
            "Payment — £7.00", {{"Sale total", "£10.00"}, {"Total to charge", "£7.00"}}},
    };
    for (const Row& row : rows) {
        PosPaymentScreen* screen = open(row.args);
        ASSERT_NE(screen, nullptr) << row.name;
        EXPECT_EQ(screen->findChild<QLabel*>("pageTitle")->text(), row.title) << row.name;
        EXPECT_EQ(summaryRows(screen), row.rows) << row.name;
        EXPECT_FALSE(shown(screen->findChild<QWidget*>("paymentErrorCard"))) << row.name;
        EXPECT_FALSE(shown(screen->findChild<QWidget*>("processingOverlay"))) << row.name;
    }
}

TEST_F(PaymentScreen, TheChangeLineAndTheCashButtonFollowEachKeystroke)
{
    // An empty change means that the line is hidden, which includes paying the exact total: £0.00
    // of change is not announced.
    struct Row {
        const char* name;
        PosPaymentArgs args;
        QString typed;
        std::optional<QString> change;
        bool cashEnabled;
        QString message = {}; // beside the field when its text is refused
    };
    // 2000 − 2000 leaves nothing to pay, and the cash button must still work so that the sale can
    // be completed.
    const PosPaymentArgs coveredByGiftCard{.subtotalPence = 2000,
        .giftCardId = "gid://shopify/GiftCard/1",
        .giftCardPence = 2000,
        .giftCardLast4 = "1234"};
    // The field has three outcomes. A usable amount enables cash, and so does an empty field,
    // taken as the exact total. A readable amount that is too small only disables the button, with
    // no message. A text that is refused also shows its reason. For £200.00 the limit of 100 × the
    // total is exactly £20,000, so "20000" is still taken, with £19800.00 change.
    const std::vector<Row> rows = {
        {"more than the total", sale(1000), "15", "Change due: £5.00", true},
        {"a penny short", sale(1000), "9.99", std::nullopt, false},
        {"exactly the total", sale(1000), "10.00", std::nullopt, true},
        {"exactly the total in whole pounds", sale(1000), "10", std::nullopt, true},
        {"an empty field is the exact amount", sale(1000), "", std::nullopt, true},
        {"thousands and the pound sign", sale(10000), "£1,000.50", "Change due: £900.50", true},
        {"NaN", sale(1000), "NaN", std::nullopt, false, "Not an amount — type pounds and pence, such as 12.50."},
        {"inf", sale(1000), "inf", std::nullopt, false, "Not an amount — type pounds and pence, such as 12.50."},
        {"1e309", sale(1000), "1e309", std::nullopt, false, "Not an amount — type pounds and pence, such as 12.50."},
        {"pence written as 20p", sale(1000), "20p", std::nullopt, false, "Not an amount — type pounds and pence, such as 12.50."},
        {"letters", sale(1000), "abc", std::nullopt, false, "Not an amount — type pounds and pence, such as 12.50."},
        {"two points", sale(1000), "10.0.0", std::nullopt, false, "Not an amount — type pounds and pence, such as 12.50."},
        {"below 0", sale(1000), "-5", std::nullopt, false, "An amount cannot be below £0.00."},
        {"a third decimal", sale(1000), "12.345", std::nullopt, false, "Use at most two digits after the point."},
        {"twenty digits", sale(1000), "99999999999999999999", std::nullopt, false,
            "Too large — the till takes at most £1,000,000.00."},
        {"above 100 × the total", sale(1000), "1000.01", std::nullopt, false,
            "Too large — the amount tendered can be at most 100 × the total (£1000.00)."},
        {"the whole difference, uncapped", sale(20000), "20000", "Change due: £19800.00", true},
        {"a gift card covering the sale", coveredByGiftCard, "", std::nullopt, true},
    };
    for (const Row& row : rows) {
        PosPaymentScreen* screen = open(row.args);
        ASSERT_NE(screen, nullptr) << row.name;
        // Typed as key events rather than set as text, so the page reacts as it would to a
        // cashier's typing.
        QTest::keyClicks(screen->tenderedField(), row.typed);
        EXPECT_EQ(shown(screen->changeLine()), row.change.has_value()) << row.name;
        if (row.change) {
            EXPECT_EQ(screen->changeLine()->text(), *row.change) << row.name;
        }
        EXPECT_EQ(screen->cashButton()->isEnabled(), row.cashEnabled) << row.name;
        EXPECT_EQ(shown(screen->tenderedMessage()), !row.message.isEmpty()) << row.name;
        EXPECT_EQ(screen->tenderedMessage()->text(), row.message) << row.name;
        if (!row.message.isEmpty()) {
            // Called directly because the button is disabled: the method has to refuse by itself,
            // and leaves the reason beside the field instead of raising the error card.
            screen->payWithCash();
            EXPECT_FALSE(screen->isBusy()) << row.name << ": a refused amount takes nothing";
            EXPECT_FALSE(screen->errorText().has_value()) << row.name;
        }
        // Card payment does not depend on the cash field, whatever is typed there.
        EXPECT_TRUE(screen->cardButton()->isEnabled()) << row.name;
    }

    // Each keystroke counts: "1" is short of £10.00, "15" is not.
    PosPaymentScreen* screen = open(sale(1000));
    QTest::keyClick(screen->tenderedField(), Qt::Key_1);
    EXPECT_FALSE(screen->cashButton()->isEnabled());
    EXPECT_FALSE(shown(screen->changeLine()));
    QTest::keyClick(screen->tenderedField(), Qt::Key_5);
    EXPECT_TRUE(screen->cashButton()->isEnabled());
    EXPECT_EQ(screen->changeLine()->text(), "Change due: £5.00");
    // Opening this page destroys the one behind screen, which must not be used afterwards.
    EXPECT_EQ(summaryRows(open(coveredByGiftCard)).last(), (std::pair<QString, QString>{"Total to charge", "£0.00"}));
}

TEST_F(PaymentScreen, CashShortOfTheTotalTakesNothingAndSaysSo)
{
    PosPaymentScreen* screen = open(sale(1000));
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->tenderedField(), "£5");
    // "£5" is a valid amount, only smaller than the total, so the call past the disabled button
    // reports an error here, unlike a text the field refuses.
    screen->payWithCash();
    ASSERT_TRUE(screen->errorText().has_value());
    EXPECT_EQ(*screen->errorText(), "Tendered amount (£5.00) is less than the total of £10.00.");
    EXPECT_TRUE(shown(screen->findChild<QWidget*>("paymentErrorCard")));
    EXPECT_EQ(screen->findChild<QLabel*>("paymentErrorText")->text(), *screen->errorText());
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(container->read(posPaymentBusyProvider));
    EXPECT_TRUE(screen->cardButton()->isEnabled());
    EXPECT_TRUE(screen->backButton()->isEnabled());
    // The typed amount stays, so the cashier can correct it instead of starting again.
    EXPECT_EQ(screen->tenderedField()->text(), "£5");
    EXPECT_TRUE(opened.isEmpty());

    // Closing the page while nothing is under way leaves no payment counted as open.
    container->notifier(posPaymentBusyProvider).set(true);
    // The page clears the flag while it is being destroyed, so the container must outlive it.
    page.reset();
    EXPECT_FALSE(container->read(posPaymentBusyProvider));
}

TEST_F(PaymentScreen, WithoutItsRecordThePageSaysSoAndLeadsBackToTheTill)
{
    QWidget* missing = build(QVariant());
    // The builder must return a different page, not a payment screen with an empty sale.
    EXPECT_EQ(qobject_cast<PosPaymentScreen*>(missing), nullptr);
    auto* text = missing->findChild<QLabel*>("missingSaleText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "There is no sale to pay for.");
    missing->findChild<QPushButton*>("backToTillButton")->click();
    EXPECT_EQ(opened, QStringList{"/pos"});
}

TEST_F(PaymentScreen, TheBannerFollowsTestModeAndHelpExplains)
{
    PosPaymentScreen* screen = open(sale(1000));
    ASSERT_NE(screen, nullptr);
    QWidget* banner = screen->findChild<QWidget*>("testModeBanner");
    EXPECT_FALSE(shown(banner));
    // The page is already open, so the banner has to follow the provider at once, without a
    // rebuild.
    container->notifier(stripeTestModeProvider).set(true);
    EXPECT_TRUE(shown(banner));

    QToolButton* helpButton = screen->findChild<QToolButton*>("helpButton");
    EXPECT_EQ(helpButton->toolTip(), "Help");
    helpButton->click();
    auto* help = screen->findChild<PosPaymentHelp*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Taking payment");
    QStringList headings;
    for (const QLabel* heading : help->findChildren<QLabel*>("helpHeading"))
        headings.append(heading->text());
    // Compared as a list, so the order of the sections counts as well as their words.
    EXPECT_EQ(headings,
        (QStringList{"Tap to Pay", "WisePad 3", "Cash", "If the tap fails and chip & PIN is needed",
            "If a card is declined or you need to stop", "The screen stays awake", "Test mode"}));
    help->findChild<QPushButton*>("gotItButton")->click();
    // The dialog need not be gone as soon as the button is clicked, so the check is repeated for a
    // while.
    EXPECT_EVENTUALLY_EQ(screen->findChild<PosPaymentHelp*>(), nullptr);

    screen->backButton()->click();
    EXPECT_EQ(opened, QStringList{"/"});
}

// The page on the fake online store, completing its sales through the program's sale road.
class PaymentOnStore : public test::TillFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        // The location has to agree in three places: the stock, the provider and the line item
        // built by gin(). The five bottles cover the quantities of 1 and 2 sold below.
        shopLocation = shop.addLocation("Shop");
        const QString gin = shop.addProduct("Kestrel Gin", {"30.00"});
        ginVariant = shop.product(gin).variantIds[0];
        shop.stock(shop.variant(ginVariant).itemId, shopLocation, 5);
        container->notifier(shopLocationIdProvider).set(shopLocation);
        // The signed-in state is set before go(), so that the move to the payment page is made as
        // a signed-in user.
        navigation::RouterState state;
        state.authStatus = AuthStatus::loggedIn;
        state.hasActiveUser = true;
        router.setState(state);
        router.go("/pos/payment");
        QObject::connect(&router, &navigation::Router::locationChanged, &router,
            [this](const QString& location, const QVariant& arguments) {
                opened.append(location);
                // Takes the record only when its type is exactly PaidSale; a receipt with a value
                // therefore also proves that the sale ended.
                if (arguments.metaType() == QMetaType::fromType<PaidSale>())
                    receipt = arguments.value<PaidSale>();
            });
    }
    void TearDown() override
    {
        // The page goes first because its destruction still writes to a provider in the container,
        // which the base fixture looks after.
        page.reset();
        TillFixture::TearDown();
    }
    PosPaymentScreen* open(const PosPaymentArgs& args)
    {
        const std::optional<navigation::RouteMatch> match = navigation::matchRoute(router.routes(), "/pos/payment");
        page.reset(match->route->builder({*match, QVariant::fromValue(args), *container, router}));
        page->resize(800, 900);
        page->show();
        return qobject_cast<PosPaymentScreen*>(page.get());
    }
    // The line item's price is in pounds and the subtotal in pence, and both must match the
    // product's "30.00": gin(2) gives 2 × 3000 = 6000. A changed price has to be changed in all
    // three.
    PosPaymentArgs gin(qint64 quantity)
    {
        PosPaymentArgs args;
        args.lineItems = QList<DraftOrderLineItem>{
            {DraftOrderLineItem::kPendingId, "Kestrel Gin", quantity, ginVariant, 30.0, "GBP", shopLocation}};
        args.clearCart = true;
        args.subtotalPence = quantity * 3000;
        return args;
    }
    // The road belongs to the container, not to the page, so an unfinished sale survives opening
    // another page.
    bool roadIdle() { return !container->read(posSaleRoadProvider)->isBusy(); }

    QString shopLocation;
    QString ginVariant;
    // Uses the program's whole route table, so the receipt's location is resolved as it is in the
    // running program.
    navigation::Router router{routeTableOf(applicationAreas())};
    std::unique_ptr<QWidget> page;
    QStringList opened;
    std::optional<PaidSale> receipt;
};

TEST_F(PaymentOnStore, CashWithChangeCompletesTheSaleAndOpensItsReceipt)
{
    PosPaymentScreen* screen = open(gin(1));
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->tenderedField(), "40");
    EXPECT_EQ(screen->changeLine()->text(), "Change due: £10.00");
    // A mouse event rather than a direct call, so a disabled button would ignore it and the test
    // would fail.
    QTest::mouseClick(screen->cashButton(), Qt::LeftButton);

    // Busy until the road is done: nothing can be paid again and the page cannot be left.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(container->read(posPaymentBusyProvider));
    EXPECT_FALSE(screen->cashButton()->isEnabled());
    EXPECT_FALSE(screen->cardButton()->isEnabled());
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_TRUE(screen->findChild<QWidget*>("processingOverlay")->isVisible());
    // Clicking the disabled button does nothing, while payExternalCard() bypasses the buttons and
    // must turn the second payment away itself.
    screen->backButton()->click();
    screen->payExternalCard();
    EXPECT_TRUE(opened.isEmpty());

    // The road works through the event loop, hence the wait; if no receipt comes, the page's error
    // text is printed.
    ASSERT_TRUE(processUntil([&] { return receipt.has_value(); }, 15'000)) << screen->errorText().value_or("").toStdString();
    EXPECT_EQ(opened, QStringList{"/pos/receipt"});
    // A single order also shows that the second payment tried above added none.
    ASSERT_EQ(shop.data().orders.size(), 1);
    const FakeShopifyStore::Order& order = *shop.data().orders.cbegin();
    EXPECT_EQ(receipt->orderName, order.name);
    EXPECT_EQ(receipt->method, PosPaymentMethod::cash);
    EXPECT_EQ(receipt->chargedPence, 3000);
    EXPECT_EQ(receipt->tenderedPence, 4000);
    // 4000 tendered − 3000 charged = 1000.
    EXPECT_EQ(receipt->changePence, 1000);
    EXPECT_FALSE(container->read(posPaymentBusyProvider));
}

TEST_F(PaymentOnStore, AFailedSaleShowsItsErrorAndPayingAgainFinishesIt)
{
    PosPaymentScreen* screen = open(gin(2));
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->tenderedField(), "60");
    // Set before paying, so the first attempt fails while completing the draft order; the second
    // attempt gets through.
    shop.inject(FakeShopifyStore::Fault{FakeShopifyStore::Fault::Kind::HttpStatus, "CompleteDraftOrder", 503});
    QTest::mouseClick(screen->cashButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return !screen->isBusy(); }, 15'000));

    ASSERT_TRUE(screen->errorText().has_value());
    EXPECT_FALSE(screen->errorText()->isEmpty());
    EXPECT_TRUE(screen->findChild<QWidget*>("paymentErrorCard")->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>("paymentErrorText")->text(), *screen->errorText());
    EXPECT_FALSE(screen->findChild<QWidget*>("processingOverlay")->isVisible());
    EXPECT_TRUE(screen->cashButton()->isEnabled());
    EXPECT_TRUE(screen->cardButton()->isEnabled());
    EXPECT_TRUE(screen->backButton()->isEnabled());
    // The amount is kept, so paying again needs no typing and the receipt below still shows 6000
    // tendered.
    EXPECT_EQ(screen->tenderedField()->text(), "60");
    EXPECT_FALSE(container->read(posPaymentBusyProvider));
    // The road must be free as well as the page, or the next attempt could not start.
    EXPECT_TRUE(roadIdle());
    EXPECT_TRUE(opened.isEmpty());

    // Paying again clears the error and ends on the receipt, with the sale still one order.
    QTest::mouseClick(screen->cashButton(), Qt::LeftButton);
    // Checked straight after the click: the old error has to go when the new attempt starts, not
    // when it ends.
    EXPECT_FALSE(screen->errorText().has_value());
    ASSERT_TRUE(processUntil([&] { return receipt.has_value(); }, 15'000)) << screen->errorText().value_or("").toStdString();
    // The retry has to carry on with the sale already begun; starting afresh could sell the same
    // cart twice.
    EXPECT_EQ(shop.data().orders.size(), 1);
    EXPECT_EQ(receipt->tenderedPence, 6000);
}

TEST_F(PaymentOnStore, AnotherCartWhileASaleIsUnfinishedIsSaidBeforeAnyMoneyAndFreedWhenItIsGivenUp)
{
    PosPaymentScreen* first = open(gin(1));
    ASSERT_NE(first, nullptr);
    // The request itself succeeds with 200 and the refusal is in the answer. It comes at
    // fulfilment, so the sale is left unfinished in the road's journal.
    shop.inject(FakeShopifyStore::Fault{FakeShopifyStore::Fault::Kind::UserErrors, "FulfillOrder", 200, {"On hold"}});
    QTest::mouseClick(first->cardButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return !first->isBusy(); }, 15'000));
    ASSERT_TRUE(first->errorText().has_value());

    // A different cart, so it cannot count as a retry of the first. Opening it destroys the first
    // page; the unfinished sale lives on in the road.
    PosPaymentScreen* other = open(gin(2));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->journalNotice()->isVisible());
    EXPECT_TRUE(other->journalNotice()->text().contains("is still being finished. Finish it or give it up"))
        << other->journalNotice()->text().toStdString();
    EXPECT_FALSE(other->cashButton()->isEnabled());
    EXPECT_FALSE(other->cardButton()->isEnabled());
    // Called past the disabled button to show that the method refuses by itself while another sale
    // is open.
    other->payExternalCard();
    EXPECT_FALSE(other->isBusy()) << "nothing is taken";

    // Given up from the till's list: the page is free at once.
    const QList<JournaledSale> sales = container->read(posSaleRoadProvider)->sales();
    ASSERT_EQ(sales.size(), 1);
    // The sale is named by its kind and id together. The open page is not told directly; it must
    // notice the change in the road and enable its buttons.
    await(container->read(posSaleRoadProvider)->giveUp(sales[0].kind, sales[0].id, "checked by hand"));
    ASSERT_TRUE(processUntil([&] { return other->cardButton()->isEnabled(); }));
    EXPECT_FALSE(other->journalNotice()->isVisible());
}

TEST_F(PaymentOnStore, AGiftCardNotDebitedOrNotIssuedIsToldAndTheSaleGoesOn)
{
    // Two separate gift cards are involved: 500 pence are paid from an existing card, leaving 3000
    // − 500 = 2500 to charge, and giftCardSalePence asks for a new card worth £20.
    PosPaymentArgs args = gin(1);
    args.customerId = kAnn;
    args.customerName = "Ann Lee";
    args.giftCardId = "gid://shopify/GiftCard/404";
    args.giftCardPence = 500;
    args.giftCardLast4 = "9999";
    args.giftCardSalePence = 2000;
    // The store refuses the debit: not made, so the message says to make it by hand.
    shop.inject({.kind = FakeShopifyStore::Fault::Kind::UserErrors, .match = "DebitGiftCard", .messages = {"Gift card is disabled"}});
    // This fault hits the issuing step, so both gift-card steps fail in the same sale while the
    // order itself goes through.
    shop.inject(FakeShopifyStore::Fault{FakeShopifyStore::Fault::Kind::HttpStatus, "IssueGiftCard", 503});
    PosPaymentScreen* screen = open(args);
    ASSERT_NE(screen, nullptr);
    screen->payExternalCard();

    // The sale waits on the notice of the card not issued, the debit's message beside it.
    QMessageBox* notice = nullptr;
    // The assignment inside the condition keeps the box for the checks below once it has appeared.
    ASSERT_TRUE(processUntil([&] { return (notice = screen->findChild<QMessageBox*>("notice")) != nullptr; }, 15'000))
        << screen->errorText().value_or("").toStdString();
    EXPECT_EQ(notice->windowTitle(), "Gift card not issued");
    EXPECT_TRUE(notice->text().startsWith("The sale completed, but the gift card could not be created: "));
    // The two failures are told differently: the debit as a passing message, the missing card as a
    // box that has to be answered.
    QLabel* message = screen->findChild<QLabel*>("transientMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith("Sale completed, but the gift card could not be debited: "));
    // The amount comes from giftCardPence: 500 pence is £5.00.
    EXPECT_TRUE(message->text().endsWith(" Debit £5.00 manually in Shopify."));
    EXPECT_EQ(message->property("tone"), "warning");
    // Gives the page time to move on by itself, which it must not do before the box is answered.
    processFor(50);
    EXPECT_FALSE(receipt.has_value());
    EXPECT_TRUE(screen->isBusy());

    ASSERT_EQ(notice->buttons().size(), 1);
    EXPECT_EQ(notice->buttons().first()->text(), "OK");
    notice->buttons().first()->click();
    ASSERT_TRUE(processUntil([&] { return receipt.has_value(); }, 15'000));
    EXPECT_EQ(receipt->method, PosPaymentMethod::externalCard);
    // Tendered money belongs to cash, so an external card leaves it at 0.
    EXPECT_EQ(receipt->tenderedPence, 0);
    // No card was issued, so the receipt has no code to show.
    EXPECT_TRUE(receipt->giftCardCode.isEmpty());
}

} // namespace
