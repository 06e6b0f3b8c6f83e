/*
 * Drives the till's sale screen inside a plain window and checks its layout by width, its header
 * by permission, its hold on the idle controller and its checkout. The fixture listens to the
 * router and keeps the locations opened, the payment record handed over and whether the screen was
 * busy at that moment. Tests call open() first, then change the cart, providers or size and
 * compare the widgets and these records. The cart and providers outlive a single step, so the
 * checkout table resets what it reads before each row.
 */
#include "models/pos/pos_payment.h"
#include "navigation/router.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/shell/till_idle_providers.h"
#include "screens/pos/cart_panel.h"
#include "screens/pos/help/pos_screen_help.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/pair_display_dialog.h"
#include "screens/pos/product_browser.h"
#include "screens/pos/till_screen_fixture.h"
#include "services/shell/till_idle_controller.h"
#include "widgets/busy_button.h"
#include "support/wait.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processFor;

namespace {

class Till : public test::TillScreenFixture {
protected:
    void SetUp() override
    {
        TillScreenFixture::SetUp();
        startTill();
        routeSignedIn();
        // Connected after routeSignedIn(), so opened holds just the moves the test itself causes.
        QObject::connect(&router, &navigation::Router::locationChanged, &router,
            [this](const QString& location, const QVariant& arguments) {
                opened.append(location);
                // Sampled inside the signal because the busy state has ended by the time
                // checkout() returns.
                busyWhileOpening = screen_ && screen_->isBusy() && screen_->cartPanel()->isBusy();
                if (arguments.canConvert<PosPaymentArgs>())
                    handOff = arguments.value<PosPaymentArgs>();
            });
    }
    PosNewScreen* open(int width = 1000, int height = 700)
    {
        // The window owns the screen but has no layout for it, so both are resized by hand. The
        // screen is created before the window is shown and so appears together with it.
        auto* screen = new PosNewScreen(*container, router, &window);
        screen_ = screen;
        window.resize(width, height);
        screen->resize(width, height);
        window.show();
        return screen;
    }
    // Returns null when no button has the tooltip, which the tests use to prove that a tool is
    // absent.
    QToolButton* tool(QWidget* in, const QString& tooltip)
    {
        for (QToolButton* button : in->findChildren<QToolButton*>())
            if (button->toolTip() == tooltip)
                return button;
        return nullptr;
    }
    QStringList messages()
    {
        QStringList out;
        for (const QLabel* label : window.findChildren<QLabel*>("transientMessage"))
            out.append(label->text());
        return out;
    }

    QWidget window;
    QStringList opened;
    std::optional<PosPaymentArgs> handOff;
    // A guarded pointer: it turns null when a test deletes the screen, so the router listener does
    // not touch a dead one.
    QPointer<PosNewScreen> screen_;
    bool busyWhileOpening = false;
};

TEST_F(Till, TheLayoutFollowsTheWidthAndTheCartShare)
{
    // Stored before the screen is opened. 0.45 is not one of the shares on offer (40, 50 and 60%),
    // so the screen starts at 40% and does not round to a neighbour.
    prefs->setDouble("pos_cart_fraction", 0.45);
    // 600 is the narrowest wide layout; 599 further down already gives the phone layout.
    PosNewScreen* screen = open(600);
    EXPECT_TRUE(screen->isWideLayout());
    EXPECT_EQ(screen->cartPanel()->section(), CartSection::cartOnly);
    ASSERT_NE(screen->actionsPanel(), nullptr);
    EXPECT_EQ(screen->actionsPanel()->section(), CartSection::actions);
    EXPECT_TRUE(screen->browser()->isAncestorOf(screen->actionsPanel())) << "the actions sit under the product list";
    ASSERT_NE(tool(screen->header(), "Cart takes 40% of the width"), nullptr);
    EXPECT_TRUE(tool(screen->header(), "Cart takes 40% of the width")->isChecked()) << "0.45 is ignored";
    EXPECT_FALSE(tool(screen->header(), "Cart takes 50% of the width")->isChecked());

    tool(screen->header(), "Cart takes 60% of the width")->click();
    EXPECT_EQ(container->read(posCartFractionProvider), 0.6);
    EXPECT_TRUE(tool(screen->header(), "Cart takes 60% of the width")->isChecked());
    EXPECT_FALSE(tool(screen->header(), "Cart takes 40% of the width")->isChecked());
    screen->resize(1200, 700);
    // Lets pending layout work run before the widths are read.
    processFor(0);
    // The share is measured against browser plus cart, leaving out whatever lies between them. At
    // 1200 pixels the cart comes to about 720, and 0.02 allows roughly 24 either way.
    EXPECT_NEAR(double(screen->cartPanel()->width()) / (screen->browser()->width() + screen->cartPanel()->width()),
        0.6, 0.02)
        << screen->cartPanel()->width() << " " << screen->browser()->width();

    screen->resize(599, 700);
    EXPECT_FALSE(screen->isWideLayout());
    // The narrow layout folds the actions into the one cart panel, so there is no separate actions
    // panel. A pointer to it taken while wide must not be used after the switch.
    EXPECT_EQ(screen->cartPanel()->section(), CartSection::full);
    EXPECT_EQ(screen->actionsPanel(), nullptr);
    EXPECT_EQ(tool(screen->header(), "Cart takes 60% of the width"), nullptr) << "no split toggle on a phone";
    EXPECT_NE(tool(screen->header(), "Help"), nullptr);
    screen->resize(800, 700);
    EXPECT_TRUE(screen->isWideLayout());
}

TEST_F(Till, TheHeaderOffersTheCustomerDisplayOnlyWithItsPermission)
{
    container->notifier(test::testTillPermissionsProvider).grant(QSet<QString>{"pos"});
    PosNewScreen* screen = open();
    // Without the permission the button does not exist, rather than being hidden or disabled.
    EXPECT_EQ(screen->header()->findChild<QToolButton*>("customerDisplayButton"), nullptr);
    for (const char* always : {"Transfer bottle to Bar", "End of Day", "Help"})
        EXPECT_NE(tool(screen->header(), always), nullptr) << always;
    tool(screen->header(), "Help")->click();
    auto* help = screen->findChild<PosScreenHelp*>();
    ASSERT_NE(help, nullptr) << "Help opens the till's own help";
    EXPECT_TRUE(help->isVisible());
    help->reject();
    // isHidden() reads the strip's own flag, so the result does not depend on whether its parents
    // are on screen.
    EXPECT_TRUE(screen->testModeStrip()->isHidden());
    container->notifier(stripeTestModeProvider).set(true);
    EXPECT_FALSE(screen->testModeStrip()->isHidden());
    EXPECT_EQ(screen->testModeStrip()->text(), "TEST MODE — No real payments will be taken");

    container->notifier(test::testTillPermissionsProvider).grant(QSet<QString>{"pos", "customerDisplay"});
    // Looked up again after the grant: the open screen has to add the button without being rebuilt
    // by the test.
    auto* display = screen->header()->findChild<QToolButton*>("customerDisplayButton");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->toolTip(), "Pair customer display");
    test::await(boxes.open(QStringLiteral("device_info"))); // the pairing code carries the device id
    display->click();
    EXPECT_TRUE(container->read(customerDisplayEnabledProvider)) << "pressing it marks this till as driving one";
    auto* pairing = screen->findChild<pos::PairDisplayDialog*>();
    ASSERT_NE(pairing, nullptr);
    EXPECT_FALSE(pairing->shownCode().isEmpty());
    pairing->close();
    // Once publishing is on, the tooltip reports the connection instead of offering to pair, and
    // no display has answered here.
    EXPECT_EQ(display->toolTip(),
        "Customer display NOT connected — check the display tablet is on, online, and paired");
}

TEST_F(Till, TheScreenKeepsTheTillAwakeWhileItExists)
{
    const auto idle = container->read(tillIdleProvider);
    // Compared with the count before opening, since the fixture may already hold the till awake.
    // Deleting the screen must give back exactly its one hold.
    const int before = idle->armCount();
    PosNewScreen* screen = open();
    EXPECT_EQ(idle->armCount(), before + 1);
    delete screen;
    EXPECT_EQ(idle->armCount(), before);
}

TEST_F(Till, CheckoutHandsTheCartToTipOrPaymentOrStopsForAGiftCardWithoutCustomer)
{
    container->notifier(shopLocationIdProvider).set("gid://shopify/Location/shop");
    struct Line {
        QString title;
        double price;
        bool custom = false;
    };
    struct Row {
        const char* name;
        QList<Line> lines;
        std::optional<QString> customerId;
        bool tips;
        const char* route; // empty: stays, with the gift-card message
    };
    // A bar line leads to the tip page only while tips are on, and the line's title is what marks
    // it: the renamed bar goes straight to payment. A gift card stops checkout when it has a price
    // and the cart has no customer. "Birthday gift card" shows that custom items and lower case
    // count too, while the card at £0 passes.
    const Row rows[] = {
        {"shop products, tips on", {{"Gin", 30}}, std::nullopt, true, "/pos/payment"},
        {"a bar line, tips on", {{"Brindle's Bar Negroni", 9}}, std::nullopt, true, "/pos/tip"},
        {"a bar line, tips off", {{"Brindle's Bar Negroni", 9}}, std::nullopt, false, "/pos/payment"},
        {"the bar renamed", {{"The Snug Negroni", 9}}, std::nullopt, true, "/pos/payment"},
        {"a gift card, no customer", {{"Gift Card £20", 20}}, std::nullopt, false, ""},
        {"a gift card, empty customer id", {{"Gift Card £20", 20}}, QString(), false, ""},
        {"a free gift card", {{"Gift Card", 0}}, std::nullopt, false, "/pos/payment"},
        {"a custom gift card", {{"Birthday gift card", 15, true}}, std::nullopt, false, ""},
        {"a gift card with a customer", {{"Gift Card", 20}, {"Gift Card", 30}}, "gid://shopify/Customer/1", false,
            "/pos/payment"},
    };
    PosNewScreen* screen = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cart().clear();
        int n = 0;
        for (const Line& line : row.lines) {
            if (line.custom)
                cart().addCustomItem(line.title, 1, line.price);
            else
                cart().addItem(line.title, std::nullopt, QStringLiteral("v%1").arg(++n), "Default Title", line.price,
                    std::nullopt);
        }
        // QString() is still a value in the optional, so that row does set a customer, with an
        // empty id, and must be stopped like a cart without one.
        if (row.customerId)
            cart().setCustomer(*row.customerId, QStringLiteral("Ann"), std::nullopt);
        container->notifier(tipPromptEnabledProvider).set(row.tips);
        opened.clear();
        handOff.reset();
        // One screen serves the whole table, so an earlier row's message would otherwise still be
        // found by messages().
        for (QLabel* label : window.findChildren<QLabel*>("transientMessage"))
            delete label;
        const PosCartState before = cartState();

        // The checks follow without running the event loop, so routing and the end of the busy
        // state must both happen inside checkout().
        screen->checkout();
        if (*row.route) {
            EXPECT_EQ(opened, QStringList{row.route});
            ASSERT_TRUE(handOff.has_value());
            EXPECT_EQ(*handOff, PosPaymentArgs::forTillSale(before, "gid://shopify/Location/shop"));
            EXPECT_TRUE(messages().isEmpty());
            EXPECT_TRUE(busyWhileOpening) << "busy, its Checkout spinning, while the route opens";
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(messages(), QStringList{PosNewScreen::kGiftCardNeedsCustomer});
        }
        EXPECT_EQ(cartState(), before) << "checkout leaves the cart as it was";
        EXPECT_FALSE(screen->isBusy());
        // Returns to the till so that the next row's checkout is again a change of location. The
        // move carries no payment record, so handOff keeps the last row's.
        router.go("/pos");
    }
    // Left from the last row: £20 + £30 = 5000 pence.
    EXPECT_EQ(handOff->giftCardSalePence, 5000) << "two gift cards, handed over once";
    EXPECT_EQ(handOff->lineItems->first().locationId, "gid://shopify/Location/shop");

    // An empty cart: Checkout is disabled, and calling it anyway does nothing.
    cart().clear();
    opened.clear();
    CartPanel* panel = screen->cartPanel();
    ASSERT_EQ(panel->section(), CartSection::cartOnly);
    ASSERT_NE(panel->checkoutButton(), nullptr);
    EXPECT_FALSE(panel->checkoutButton()->isEnabled());
    screen->checkout();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages().isEmpty());
    cart().addItem("Gin", std::nullopt, "gin", "Default Title", 30, std::nullopt);
    EXPECT_TRUE(panel->checkoutButton()->isEnabled());
    // The button must take the same road as the direct calls above; tips are still off from the
    // last row.
    panel->checkoutButton()->click();
    EXPECT_EQ(opened, QStringList{"/pos/payment"});
}

} // namespace
