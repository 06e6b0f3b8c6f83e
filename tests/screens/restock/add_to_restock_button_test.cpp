/*
 * Tests the button that puts a variant on the restock list and takes it off again, both inside a
 * till cart line and on its own. A press changes the list held by the device's container, and the
 * button and the message follow from that list, the user's permissions and the supplier offers. A
 * second device over the same store shows that the change travels. Data that a test needs from the
 * store or the online shop is written before begin(), which starts the container and waits for the
 * list.
 */
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "providers/accounts/staff_providers.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/stock/restock_list_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "screens/pos/cart_line_row.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/container_of.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace ravelin::test {
namespace {

using ui::AddToRestockButton;

// A gin on the fake online store, on a device whose window carries its container.
class AddToRestockTest : public StockTakeScreenFixture {
protected:
    // The base class goes first, as the boxes and the online store used here are its own. The gin
    // is added before the container starts, with 1 in stock at the shop.
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        for (const char* name : {"supplier_catalogue", "suggestion_cache"})
            await(boxes.open(QString::fromLatin1(name)));
        ginProduct = online.addProduct(QStringLiteral("Kestrel Gin"), {QStringLiteral("30.00")});
        gin = online.product(ginProduct).variantIds[0];
        online.stock(online.variant(gin).itemId, shop, 1);
    }
    // Kept apart from SetUp so that a test can first fill the store or pass overrides of its own.
    // The container is attached to the window because widgets below it look it up there. Waiting
    // for the first delivery keeps a press from racing the list's loading.
    void begin(std::vector<state::ProviderOverride> extra = {})
    {
        extra.push_back(state::overrideWithValue(areaRegistryProvider, applicationAreas()));
        startWith(onlineCatalogue(), std::move(extra));
        ui::attachContainer(&window, container.get());
        await(list().delivered());
    }
    RestockListNotifier& list() { return container->notifier(restockListProvider); }
    // Counts the lines instead of asking whether there is one, so a variant added twice would be
    // noticed.
    int linesOf(const QList<RestockItem>& lines)
    {
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const RestockItem& l) { return l.variantId == gin; }));
    }
    AddToRestockButton* shopButton(QWidget* parent)
    {
        auto* button = new AddToRestockButton(gin, RestockSource::findStock, RestockReason::manual, 0, false,
            QStringLiteral("Kestrel Gin"), parent);
        // Works for a parent with a layout and for one without, where the button is placed by
        // hand. No show() is called here, so the wait covers the button becoming visible.
        parent->layout() ? parent->layout()->addWidget(button) : button->move(10, 10);
        EXPECT_TRUE(processUntil([&] { return button->isVisible(); }));
        return button;
    }
    // Only labels visible now count, and they are known by their first word, so a changed wording
    // of the message has to keep it.
    QStringList messages()
    {
        QStringList texts;
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Added ")))
                texts.append(label->text());
        return texts;
    }
    // Gives null for a hidden button too, so a message that has gone does not count as an offer.
    QPushButton* stayingAction()
    {
        auto* action = window.findChild<QPushButton*>(QStringLiteral("stayingMessageAction"));
        return action && action->isVisible() ? action : nullptr;
    }

    QString ginProduct;
    QString gin;
};

TEST_F(AddToRestockTest, ATillCartLineAddsQuietlyAndTheOtherDeviceShowsTheVariantOnTheList)
{
    begin();
    PosCartItem item;
    item.variantId = gin;
    item.productTitle = QStringLiteral("Kestrel Gin");
    // The quantity in the cart becomes the soldQty of the restock line checked below.
    item.quantity = 2;
    item.sourceLocationId = shop;
    auto* row = new pos::CartLineRow(item, false, 1, container->notifier(posCartProvider), nullptr, &window);
    row->show();
    auto* onTill = row->findChild<AddToRestockButton*>();
    ASSERT_TRUE(onTill);
    EXPECT_TRUE(onTill->quiet());
    ASSERT_TRUE(processUntil([&] { return onTill->isVisible(); }));

    // B is a device of its own over the same store, with a separate account database, so anything
    // it shows has come through the store.
    state::ProviderContainer& b = other.start({store, kStoreId, [this] { return now; }, client,
        {QStringLiteral("products_cache"), QStringLiteral("device_info"), QStringLiteral("supplier_catalogue"),
            QStringLiteral("suggestion_cache")},
        {state::overrideWithValue(areaRegistryProvider, applicationAreas()),
            // Signed out: the list is watched by the store id.
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth-2.sqlite"), "device-2")),
            state::overrideWithValue(listenerStoreIdProvider, kStoreId)}});
    QWidget otherWindow;
    ui::attachContainer(&otherWindow, &b);
    otherWindow.show();
    auto* onB = new AddToRestockButton(
        gin, RestockSource::findStock, RestockReason::manual, 0, false, QStringLiteral("Kestrel Gin"), &otherWindow);
    onB->show();

    onTill->button()->click();
    ASSERT_TRUE(processUntil([&] { return linesOf(list().state()) == 1; }));
    EXPECT_EQ(list().state().front().soldQty, 2);
    EXPECT_TRUE(processUntil([&] { return onTill->shownOnList(); }));
    // The change has to reach B through the store, hence the longer limit than for the device's
    // own list.
    EXPECT_TRUE(processUntil([&] { return onB->shownOnList() && onB->isVisible(); }, 15000));
    EXPECT_EQ(linesOf(b.notifier(restockListProvider).state()), 1);
    // A quiet button must show no message at all, so one gets time to appear before its absence is
    // checked.
    processFor(200);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
    EXPECT_FALSE(stayingAction());

    // A tap on B takes it off for both.
    onB->button()->click();
    EXPECT_TRUE(processUntil([&] { return !onTill->shownOnList() && !onB->shownOnList(); }, 15000));
    EXPECT_EQ(linesOf(list().state()), 0);
    delete onB;
}

TEST_F(AddToRestockTest, WithTheSuppliersKeyTheMessageOffersViewAndTheSupplierItWentTo)
{
    Supplier supplier;
    supplier.id = QStringLiteral("s1");
    supplier.name = QStringLiteral("Ward Wines");
    supplier.casePolicy = CasePolicy::fullCasesOnly;
    await(store->set(collection("suppliers") + "/s1", supplier.toMap()));
    SupplierProduct row = SupplierProduct::create(
        {QStringLiteral("s1"), QStringLiteral("pl1"), QStringLiteral("Kestrel Gin 70cl"), gin, 60, 6, QStringLiteral("70cl")});
    // These two ids map the supplier's row to the gin. Without such a row the press reports that
    // no supplier is mapped, as the last test shows.
    row.shopifyProductId = ginProduct;
    row.shopifyVariantId = gin;
    await(store->set(collection("supplier_catalogue") + "/" + row.id, row.toMap()));
    begin();
    // The permission decides whether View is offered and the offers decide which supplier is
    // named. A press before both are there could show another message.
    ASSERT_TRUE(processUntil([&] {
        return container->read(currentPermissionsProvider).contains(QStringLiteral("suppliers"))
            && container->read(restockOffersProvider).contains(gin);
    }));
    AddToRestockButton* button = shopButton(&window);
    button->button()->click();
    ASSERT_TRUE(processUntil([&] { return stayingAction() != nullptr; }));
    EXPECT_EQ(stayingAction()->text(), "View");
    ASSERT_EQ(messages().size(), 1);
    // Only the end is compared, which leaves the amount in front of the name open.
    EXPECT_TRUE(messages()[0].endsWith(QStringLiteral(" of Kestrel Gin \u2014 Ward Wines"))) << messages()[0].toStdString();
    EXPECT_TRUE(processUntil([&] { return button->shownOnList(); }));
}

TEST_F(AddToRestockTest, WithoutTheSuppliersKeyTheMessageHasNoViewAndAnUnmappedLineNeedsAttention)
{
    // The override leaves out "suppliers" and no catalogue row is stored, so this one press covers
    // both the missing View and the missing supplier.
    begin({state::overrideWithValue(currentPermissionsProvider, QSet<QString>{QStringLiteral("dashboard"), QStringLiteral("pos")})});
    AddToRestockButton* button = shopButton(&window);
    button->button()->click();
    ASSERT_TRUE(messageShown(QStringLiteral("Added Kestrel Gin \u2014 no supplier mapped, needs attention")));
    EXPECT_FALSE(stayingAction());
    // A missing supplier does not stop the variant from going on the list.
    EXPECT_EQ(linesOf(list().state()), 1);
}

} // namespace
} // namespace ravelin::test
