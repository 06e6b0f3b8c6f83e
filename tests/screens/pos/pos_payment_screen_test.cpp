#include "screens/pos/pos_payment_screen.h"

#include "models/pos_payment.h"
#include "navigation/page_builders.h"
#include "navigation/router.h"
#include "providers/device_providers.h"
#include "providers/device_settings.h"
#include "screens/pos/help/pos_payment_help.h"
#include "screens/pos/till_pages.h"
#include "screens/pos/till_screen_fixture.h"
#include "support/wait.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processFor;

namespace {

TEST(ParseTenderedPence, TheFieldTextsAndThePenceTheyGive)
{
    struct Row {
        QString text;
        std::optional<qint64> pence;
    };
    const std::vector<Row> rows = {
        {"£20", 2000},
        {"20,5", 2050},
        {"20,50", 2050},
        {"1,000", 100000},
        {"£ 1 000", 100000},
        {"12.345", 1235},
        {"1.005", 100}, // the floating-point product is just under 100.5
        {"1,234.56", std::nullopt}, // the commas become points
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {"  £ ", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"0", 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseTenderedPence(row.text), row.pence) << row.text.toStdString();
}

class PaymentScreen : public test::TillScreenFixture {
protected:
    void SetUp() override
    {
        TillScreenFixture::SetUp();
        startTill();
        routeSignedIn();
        router.go("/pos/payment");
        QObject::connect(&router, &navigation::Router::locationChanged, &router,
            [this](const QString& location, const QVariant&) { opened.append(location); });
        pos::registerTillPages(pages);
    }
    QWidget* build(const QVariant& arguments)
    {
        const std::optional<navigation::RouteMatch> match = navigation::matchRoute("/pos/payment");
        page.reset(pages.build({*match, arguments, *container, router}));
        page->resize(800, 900);
        page->show();
        return page.get();
    }
    PosPaymentScreen* open(const PosPaymentArgs& args)
    {
        return qobject_cast<PosPaymentScreen*>(build(QVariant::fromValue(args)));
    }
    static bool shown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }
    // The summary card's rows, label and amount.
    static QList<std::pair<QString, QString>> summaryRows(const PosPaymentScreen* screen)
    {
        auto* grid = qobject_cast<QGridLayout*>(screen->findChild<QWidget*>("paymentSummary")->layout());
        QList<std::pair<QString, QString>> rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            auto* left = grid->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget()) : nullptr;
            auto* right = grid->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget()) : nullptr;
            if (left && right)
                rows.append({left->text(), right->text()});
        }
        return rows;
    }

    navigation::PageBuilders pages;
    std::unique_ptr<QWidget> page;
    QStringList opened;
};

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
    struct Row {
        const char* name;
        PosPaymentArgs args;
        QString typed;
        std::optional<QString> change;
        bool cashEnabled;
    };
    const PosPaymentArgs coveredByGiftCard{.subtotalPence = 2000,
        .giftCardId = "gid://shopify/GiftCard/1",
        .giftCardPence = 2000,
        .giftCardLast4 = "1234"};
    const std::vector<Row> rows = {
        {"more than the total", sale(1000), "15", "Change due: £5.00", true},
        {"a penny short", sale(1000), "9.99", std::nullopt, false},
        {"exactly the total", sale(1000), "10.00", std::nullopt, true},
        {"exactly the total in whole pounds", sale(1000), "10", std::nullopt, true},
        {"an empty field is the exact amount", sale(1000), "", std::nullopt, true},
        {"an unreadable field is the exact amount", sale(1000), "abc", std::nullopt, true},
        {"the whole difference, uncapped", sale(100), "20000", "Change due: £19999.00", true},
        {"a gift card covering the sale", coveredByGiftCard, "", std::nullopt, true},
    };
    for (const Row& row : rows) {
        PosPaymentScreen* screen = open(row.args);
        ASSERT_NE(screen, nullptr) << row.name;
        QTest::keyClicks(screen->tenderedField(), row.typed);
        EXPECT_EQ(shown(screen->changeLine()), row.change.has_value()) << row.name;
        if (row.change)
            EXPECT_EQ(screen->changeLine()->text(), *row.change) << row.name;
        EXPECT_EQ(screen->cashButton()->isEnabled(), row.cashEnabled) << row.name;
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
    EXPECT_EQ(summaryRows(open(coveredByGiftCard)).last(), (std::pair<QString, QString>{"Total to charge", "£0.00"}));
}

TEST_F(PaymentScreen, CashShortOfTheTotalTakesNothingAndSaysSo)
{
    PosPaymentScreen* screen = open(sale(1000));
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->tenderedField(), "£5");
    screen->payWithCash();
    ASSERT_TRUE(screen->errorText().has_value());
    EXPECT_EQ(*screen->errorText(), "Tendered amount (£5.00) is less than the total of £10.00.");
    EXPECT_TRUE(shown(screen->findChild<QWidget*>("paymentErrorCard")));
    EXPECT_EQ(screen->findChild<QLabel*>("paymentErrorText")->text(), *screen->errorText());
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(container->read(posPaymentBusyProvider));
    EXPECT_TRUE(screen->cardButton()->isEnabled());
    EXPECT_TRUE(screen->backButton()->isEnabled());
    EXPECT_EQ(screen->tenderedField()->text(), "£5");
    EXPECT_TRUE(opened.isEmpty());

    // Closing the page while nothing is under way leaves no payment counted as open.
    container->notifier(posPaymentBusyProvider).set(true);
    page.reset();
    EXPECT_FALSE(container->read(posPaymentBusyProvider));
}

TEST_F(PaymentScreen, WithoutItsRecordThePageSaysSoAndLeadsBackToTheTill)
{
    QWidget* missing = build(QVariant());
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
    EXPECT_EQ(headings,
        (QStringList{"Tap to Pay", "WisePad 3", "Cash", "If the tap fails and chip & PIN is needed",
            "If a card is declined or you need to stop", "The screen stays awake", "Test mode"}));
    help->findChild<QPushButton*>("gotItButton")->click();
    processFor(5);
    EXPECT_EQ(screen->findChild<PosPaymentHelp*>(), nullptr);

    screen->backButton()->click();
    EXPECT_EQ(opened, QStringList{"/"});
}

} // namespace
