/*
 * Drives the tip page with mouse clicks and key presses, then checks the amounts it shows and
 * where it sends the till next. The fixture signs in, moves the router to the page's route and
 * then listens for location changes, so later moves land in `opened` and the latest move's sale
 * record, if it has one, in `handedOn`. Each test builds the page through the route table, with or
 * without a sale, works its controls and reads those two fields to see what left the page.
 */
#include "models/pos/pos_payment.h"
#include "navigation/page_context.h"
#include "navigation/route_declaration.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "screens/pos/help/tip_selection_help.h"
#include "screens/pos/till_screen_fixture.h"
#include "screens/pos/tip_selection_screen.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processFor;

namespace {

class TipScreen : public test::TillScreenFixture {
protected:
    void SetUp() override
    {
        TillScreenFixture::SetUp();
        startTill();
        routeSignedIn();
        // The router goes to the page before the listener below is connected, so `opened` starts
        // empty and a test can compare it with a list holding just the move it caused.
        router.go("/pos/tip");
        QObject::connect(&router, &navigation::Router::locationChanged, &router,
            [this](const QString& location, const QVariant& arguments) {
                opened.append(location);
                // A move whose arguments hold no sale record resets this to nullopt, so a record
                // from an earlier move cannot linger.
                handedOn = arguments.canConvert<PosPaymentArgs>() ? std::optional(arguments.value<PosPaymentArgs>())
                                                                   : std::nullopt;
            });
    }
    // Calls the matched route's own builder with the given arguments, so the route's choice of
    // page is tested too. The fixture owns the result, and a second call destroys the earlier page
    // along with any pointers into it.
    QWidget* build(const QVariant& arguments)
    {
        const std::optional<navigation::RouteMatch> match = navigation::matchRoute(router.routes(), "/pos/tip");
        page.reset(match->route->builder({*match, arguments, *container, router}));
        page->resize(800, 700);
        page->show();
        return page.get();
    }
    TipSelectionScreen* open(const PosPaymentArgs& args)
    {
        return qobject_cast<TipSelectionScreen*>(build(QVariant::fromValue(args)));
    }
    // Visibility is taken relative to the window, so the answer turns on whether the widget or a
    // parent below the window is hidden, not on the window being on screen.
    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }

    std::unique_ptr<QWidget> page;
    QStringList opened;
    std::optional<PosPaymentArgs> handedOn;
};

// Sale value 2145 with a gift card applied, which this page leaves to the payment.
const PosPaymentArgs kSale{.clearCart = true,
    .subtotalPence = 2645,
    .customerName = "Ann Lee",
    .reductionPence = 500,
    .reductionLabel = "Discount",
    .giftCardId = "gid://shopify/GiftCard/1",
    .giftCardPence = 1000,
    .giftCardLast4 = "ABCD"};

TEST_F(TipScreen, ACustomerChoosesAndThePageHandsTheTipOn)
{
    TipSelectionScreen* screen = open(kSale);
    ASSERT_NE(screen, nullptr);
    const QList<TipCard*>& cards = screen->cards();
    ASSERT_EQ(cards.size(), 7);
    EXPECT_EQ(cards.last()->label(), "Custom");
    EXPECT_EQ(cards.last()->subLine(), "Enter your own");
    EXPECT_TRUE(cards[0]->isSelected());
    EXPECT_FALSE(shown(screen->gratuityAmount()));
    EXPECT_EQ(screen->totalToCharge()->text(), "£21.45") << "the gift card is not taken off here";
    EXPECT_EQ(screen->proceedButton()->text(), "No tip  ·  Continue");

    // 10 %, then Custom with nothing typed: no gratuity and no way on.
    QTest::mouseClick(cards[4], Qt::LeftButton);
    EXPECT_TRUE(shown(screen->gratuityAmount()));
    // 10 % of 2145 is 214.5 pence, rounded up to 215, which makes the total 2360.
    EXPECT_EQ(screen->gratuityAmount()->text(), "£2.15");
    EXPECT_EQ(screen->totalToCharge()->text(), "£23.60");
    QTest::mouseClick(cards.last(), Qt::LeftButton);
    EXPECT_TRUE(cards.last()->isSelected());
    EXPECT_FALSE(cards[4]->isSelected());
    ASSERT_TRUE(shown(screen->customField()));
    EXPECT_FALSE(shown(screen->gratuityAmount()));
    EXPECT_FALSE(screen->proceedButton()->isEnabled());

    // A third decimal cannot be typed; switching to percent empties the field.
    QTest::keyClicks(screen->customField(), "2.505");
    EXPECT_EQ(screen->customField()->text(), "2.50");
    EXPECT_EQ(cards.last()->subLine(), "Tip £2.50  ·  £23.95 total");
    EXPECT_EQ(screen->proceedButton()->text(), "Continue  ·  £23.95");
    screen->percentToggle()->click();
    EXPECT_EQ(screen->customField()->text(), "");
    EXPECT_FALSE(screen->proceedButton()->isEnabled());
    QTest::keyClicks(screen->customField(), "15");
    // 15 % of 2145 is 321.75 pence, rounded to 322.
    EXPECT_EQ(screen->gratuityAmount()->text(), "£3.22");
    EXPECT_FALSE(shown(screen->customMessage()));

    // A lone point is refused beside the field and there is no way on until a figure follows.
    screen->percentToggle()->click();
    screen->poundsToggle()->click();
    // The 15 typed as a percentage has to be gone by now, so that the point and the 5 after it
    // read as .5, or 50 pence.
    QTest::keyClicks(screen->customField(), ".");
    EXPECT_TRUE(shown(screen->customMessage()));
    EXPECT_EQ(screen->customMessage()->text(), "Not an amount — type pounds and pence, such as 12.50.");
    EXPECT_FALSE(screen->proceedButton()->isEnabled());
    QTest::keyClicks(screen->customField(), "5");
    EXPECT_FALSE(shown(screen->customMessage()));
    EXPECT_EQ(screen->gratuityAmount()->text(), "£0.50");
    EXPECT_TRUE(screen->proceedButton()->isEnabled());

    // Back to 10 % restores it; going on hands the same sale on with that tip.
    QTest::mouseClick(cards[4], Qt::LeftButton);
    EXPECT_FALSE(shown(screen->customField()));
    EXPECT_EQ(screen->gratuityAmount()->text(), "£2.15");
    QTest::mouseClick(screen->proceedButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"/pos/payment"});
    ASSERT_TRUE(handedOn.has_value());
    // Comparing the whole record shows that the discount and the gift card travel on unchanged and
    // that just the tip is added.
    EXPECT_EQ(*handedOn, kSale.withTip(215));
}

TEST_F(TipScreen, BackLeavesTheSaleWithoutATipAndHelpExplains)
{
    TipSelectionScreen* screen = open(kSale);
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->cards()[3], Qt::LeftButton);
    screen->findChild<QToolButton*>("helpButton")->click();
    auto* help = screen->findChild<TipSelectionHelp*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Adding a tip");
    help->findChild<QPushButton*>("gotItButton")->click();
    // The help is looked up repeatedly until it is no longer a child of the screen, since its
    // removal may need the event loop to run.
    EXPECT_EVENTUALLY_EQ(screen->findChild<TipSelectionHelp*>(), nullptr);

    screen->findChild<QToolButton*>("backButton")->click();
    EXPECT_EQ(opened, QStringList{"/"});
    EXPECT_FALSE(handedOn.has_value());
}

TEST_F(TipScreen, WithoutItsRecordThePageSaysSoAndLeadsBackToTheTill)
{
    // An empty QVariant opens the route with no sale, and the builder answers with a message page
    // instead of the tip screen.
    QWidget* missing = build(QVariant());
    EXPECT_EQ(qobject_cast<TipSelectionScreen*>(missing), nullptr);
    auto* text = missing->findChild<QLabel*>("missingSaleText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "There is no sale to pay for.");
    missing->findChild<QPushButton*>("backToTillButton")->click();
    EXPECT_EQ(opened, QStringList{"/pos"});
}

} // namespace
