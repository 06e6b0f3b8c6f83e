/*
 * Opens the purchase order list and detail screens over orders written straight to the store, then
 * presses their buttons and reads widgets by object name. An order has to reach the provider
 * before a screen is built on it, which putLines waits for. Widgets can come and go when an order
 * changes, so the waits look them up again. Receiving goes through the location dialog and is
 * judged by the online stock as well as by the order's status.
 */
#include "design/widgets/theme.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/operation_journal.h"
#include "providers/payables/invoices_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "screens/purchasing/purchase_orders_screen.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "screens/purchasing/supplier_order_detail_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "widgets/form_field.h"

using namespace ravelin;
using namespace ravelin::test;
using purchasing::PurchaseOrdersScreen;
using purchasing::SupplierOrderDetailScreen;

namespace {

class PurchaseOrderScreens : public SupplierBuyingFixture {
protected:
    void SetUp() override
    {
        SupplierBuyingFixture::SetUp();
        await(boxes.open(OperationJournal::kBox));
    }
    // Stores the order and returns it once the provider holds an equal copy. Comparing the whole
    // order, not just its id, keeps a test from going on with a stale one. A timeout is reported
    // as a failed expectation but does not stop the test.
    SupplierOrder putLines(const QString& supplier, QList<SupplierOrderLine> lines, SupplierOrderStatus status)
    {
        SupplierOrder order = SupplierOrder::create(std::move(lines), supplier, now);
        order.status = status;
        await(store->set(collection("supplier_orders") + "/" + order.id, order.toMap()));
        EXPECT_TRUE(processUntil([&] {
            for (const SupplierOrder& held : container->read(supplierOrdersProvider))
                if (held.id == order.id && held == order)
                    return true;
            return false;
        }));
        return order;
    }
    // Finds at any depth, hidden ones included. An empty list is how the tests see that a widget
    // is gone, so taking [0] needs it to be there.
    template <typename W>
    QList<W*> named(QWidget& screen, const QString& name)
    {
        return screen.findChildren<W*>(name);
    }
    // Only labels shown within the screen count, and isVisibleTo holds them visible even when an
    // ancestor outside it is hidden.
    QStringList texts(QWidget& screen)
    {
        QStringList all;
        for (QLabel* label : screen.findChildren<QLabel*>())
            if (label->isVisibleTo(&screen))
                all.append(label->text());
        return all;
    }
    // The stock sits under the variant's inventory item, not the variant, so the item id is looked
    // up first. Reads the fake online store, not the application's copy.
    qint64 ginAt(const QString& location) { return online.item(online.variant(gin).itemId).levels[location].available; }
    // A sent order of 3 cases of gin, with both locations loaded.
    SupplierOrder putSentGin()
    {
        const SupplierOrder order = putLines("s1",
            {{std::nullopt, gin, "Hedgerow Gin", std::nullopt, std::nullopt, 3, 90.0, 6}}, SupplierOrderStatus::sent);
        // The dialog is asked for only when several active locations are known, so pressing
        // earlier could skip it.
        EXPECT_TRUE(processUntil([&] { return container->read(locationsProvider).valueOr({}).size() >= 2; }));
        return order;
    }
    // Presses "Mark as Received" and picks the shop in the location dialog; gives the
    // index the dialog first showed, or -1 when no dialog came.
    int receiveAtShop(QWidget& screen)
    {
        named<QPushButton>(screen, "markReceived")[0]->click();
        QDialog* dialog = nullptr;
        // The condition also stores what it finds. On a timeout -1 comes back, which an empty
        // selection would give as well.
        if (!processUntil([&] { return (dialog = screen.findChild<QDialog*>("receiveLocationDialog")) != nullptr; }))
            return -1;
        QComboBox* choice = dialog->findChild<QComboBox*>("receiveLocation");
        const int first = choice->currentIndex();
        // The shop is found by its stored id rather than its position, so the order of the
        // locations does not matter.
        choice->setCurrentIndex(choice->findData(shop));
        dialog->findChild<QPushButton*>("confirmLocation")->click();
        return first;
    }
};

TEST_F(PurchaseOrderScreens, ADraftsQuantitiesChangeInPlace)
{
    SupplierOrderDetailScreen missing(*container, "nope", QString(), &window);
    missing.show();
    EXPECT_TRUE(texts(missing).contains("Order not found"));

    const SupplierOrder order = putLines("s1",
        {{std::nullopt, gin, "Hedgerow Gin", std::nullopt, "HG1", 1, 0.0, 6}}, SupplierOrderStatus::draft);
    SupplierOrderDetailScreen screen(*container, order.id, QString(), &window);
    screen.show();
    ASSERT_EQ(named<QToolButton>(screen, "lineMinus").size(), 1);
    // At one case the minus is off, so a quantity cannot be stepped to zero; the line goes through
    // its remove button instead.
    EXPECT_FALSE(named<QToolButton>(screen, "lineMinus")[0]->isEnabled());
    EXPECT_TRUE(named<QLabel>(screen, "orderLineTotal").isEmpty()) << "no price, no total";
    EXPECT_EQ(named<QLabel>(screen, "orderLineDetail")[0]->text(), "HG1  ·  ×6 per case");
    named<QToolButton>(screen, "linePlus")[0]->click();
    // The minus coming on is the sign that the quantity is now 2. The button may have been
    // replaced meanwhile, so it is found anew and an empty result counts as not yet.
    ASSERT_TRUE(processUntil([&] { return !named<QToolButton>(screen, "lineMinus").isEmpty()
                                       && named<QToolButton>(screen, "lineMinus")[0]->isEnabled(); }));
    named<QToolButton>(screen, "lineRemove")[0]->click();
    ASSERT_TRUE(processUntil([&] { return named<QToolButton>(screen, "lineRemove").isEmpty(); }));
    EXPECT_EQ(named<QLabel>(screen, "orderTotal")[0]->text(), "£0.00");
}

TEST_F(PurchaseOrderScreens, ReceivingAsksWhereWhenSeveralLocationsAreActive)
{
    const SupplierOrder order = putSentGin();
    SupplierOrderDetailScreen screen(*container, order.id, QString(), &window);
    screen.show();
    const qint64 before = ginAt(shop);
    EXPECT_EQ(receiveAtShop(screen), 0) << "the first active location selected";
    ASSERT_TRUE(processUntil([&] { return !named<QLabel>(screen, "orderStatusPill").isEmpty()
                                       && named<QLabel>(screen, "orderStatusPill")[0]->text() == "Received"; }))
        << texts(window).join(" | ").toStdString();
    // 3 cases of 6 add 18 single units to the shop's stock.
    EXPECT_EQ(ginAt(shop), before + 18);
    // The button is gone, so the same order cannot be received twice from here.
    EXPECT_TRUE(named<QPushButton>(screen, "markReceived").isEmpty());
}

TEST_F(PurchaseOrderScreens, ASentOrdersQuantitiesNameTheirUnitInTheSingularForOne)
{
    // Pack size picks the word and quantity its form: a pack of 6 is counted in cases, a pack of 1
    // in bottles. Two lines for the same product stay separate.
    const SupplierOrder order = putLines("s1",
        {{std::nullopt, gin, "Gin", std::nullopt, std::nullopt, 1, 90.0, 6},
            {std::nullopt, gin, "Gin", std::nullopt, std::nullopt, 3, 90.0, 6},
            {std::nullopt, rum, "Rum", std::nullopt, std::nullopt, 1, 19.5, 1},
            {std::nullopt, rum, "Rum", std::nullopt, std::nullopt, 5, 19.5, 1}},
        SupplierOrderStatus::sent);
    SupplierOrderDetailScreen screen(*container, order.id, QString(), &window);
    screen.show();
    QStringList quantities;
    for (QLabel* label : named<QLabel>(screen, "lineQuantity"))
        quantities.append(label->text());
    EXPECT_EQ(quantities, (QStringList{"1 case", "3 cases", "1 bottle", "5 bottles"}));
    EXPECT_TRUE(named<QToolButton>(screen, "linePlus").isEmpty()) << "no stepper once sent";
}

TEST_F(PurchaseOrderScreens, AReceiptTheStoreRefusesIsShownInRedAndTheOrderStaysSent)
{
    const SupplierOrder order = putSentGin();
    // Refused under every key a press walks through; the client puts "Transfer failed: "
    // before the store's own words.
    online.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = QStringLiteral("MoveInventory"),
        .messages = {QStringLiteral("the location is closed")}, .times = 100});
    SupplierOrderDetailScreen screen(*container, order.id, QString(), &window);
    screen.show();
    const qint64 before = ginAt(shop);
    ASSERT_GE(receiveAtShop(screen), 0);
    QLabel* message = nullptr;
    ASSERT_TRUE(processUntil([&] { return (message = window.findChild<QLabel*>("transientMessage")) != nullptr; }));
    EXPECT_EQ(message->text().toStdString(), "Failed to update inventory: ShopifyException: Transfer failed: the location is closed");
    EXPECT_EQ(message->property("tone").toString(), "error");
    EXPECT_TRUE(message->styleSheet().contains("background:" + design::errorColour(window.palette()).name()))
        << message->styleSheet().toStdString();
    // Nothing was added to the stock, and the button comes back enabled so the receipt can be
    // tried again.
    EXPECT_EQ(ginAt(shop), before);
    ASSERT_TRUE(processUntil([&] { return !named<QPushButton>(screen, "markReceived").isEmpty()
                                       && named<QPushButton>(screen, "markReceived")[0]->isEnabled(); }));
    EXPECT_EQ(named<QLabel>(screen, "orderStatusPill")[0]->text(), "Sent");
}

TEST_F(PurchaseOrderScreens, TheListFiltersNamesAndTotals)
{
    PurchaseOrdersScreen list(*container, &window);
    list.show();
    EXPECT_TRUE(list.findChild<QWidget*>("purchaseOrdersEmpty")->isVisible());
    const SupplierOrder big = putLines("s1", {{std::nullopt, gin, "Gin", std::nullopt, std::nullopt, 10, 100.0, 6}},
        SupplierOrderStatus::sent);
    // No supplier has this id, so the card falls back to "Unknown supplier"; without lines it also
    // covers the "0 lines" wording.
    putLines("gone", {}, SupplierOrderStatus::draft);
    // The cards are shown once the event loop has turned after they are laid out.
    ASSERT_TRUE(processUntil([&] {
        const QList<QLabel*> totals = named<QLabel>(list, "purchaseOrderTotal");
        return totals.size() == 2
            && std::all_of(totals.cbegin(), totals.cend(), [&](QLabel* total) { return total->isVisibleTo(&list); });
    }));
    const QStringList shown = texts(list);
    EXPECT_TRUE(shown.contains("Unknown supplier"));
    // 10 cases at £100. The list writes the amount without a thousands comma, while the detail
    // screen below writes £1,000.00.
    EXPECT_TRUE(shown.contains("£1000.00"));
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString& t) { return t.endsWith(" · 1 line"); }));
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString& t) { return t.endsWith(" · 0 lines"); }));
    // The two orders are sent and draft, so this filter leaves nothing, and the text names the
    // status chosen.
    list.setFilter(SupplierOrderStatus::partial);
    EXPECT_EQ(list.findChild<QLabel*>("noOrdersOfStatus")->text(), "No partial orders.");
    EXPECT_TRUE(list.findChild<QLabel*>("noOrdersOfStatus")->isVisible());

    SupplierOrderDetailScreen detail(*container, big.id, QString(), &window);
    EXPECT_EQ(named<QLabel>(detail, "orderTotal")[0]->text(), "£1,000.00");
}

} // namespace

TEST_F(PurchaseOrderScreens, AReceivedOrdersInvoiceOpensInTheInvoiceSheetNewThenAsSaved)
{
    SupplierOrder order = putLines("s1", {{std::nullopt, gin, "Hedgerow Gin", std::nullopt, std::nullopt, 2, 90.0, 6}},
        SupplierOrderStatus::received);
    SupplierOrderDetailScreen screen(*container, order.id, QString(), &window);
    screen.show();
    ASSERT_TRUE(processUntil([&] { return !named<QPushButton>(screen, "orderInvoice").isEmpty(); }));
    QPushButton* invoice = named<QPushButton>(screen, "orderInvoice")[0];
    EXPECT_EQ(invoice->text(), "Create / View Invoice");

    invoice->click();
    auto* sheet = window.findChild<payables::FinanceInvoiceDetailScreen*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "New Invoice");
    // 2 cases at 90.00 from the order's own line.
    EXPECT_EQ(sheet->amountField()->text(), "180.00");
    EXPECT_TRUE(container->read(invoicesProvider).isEmpty()); // stored only when saved
    await(sheet->save());
    ASSERT_EQ(container->read(invoicesProvider).size(), 1);
    const Invoice saved = container->read(invoicesProvider).first();
    EXPECT_EQ(saved.supplierOrderId, order.id);
    EXPECT_EQ(saved.supplierId, QString("s1"));
    // The closed sheet has to be destroyed first, or the look-up after the second press could
    // return the old one.
    EXPECT_TRUE(processUntil([&] { return !window.findChild<payables::FinanceInvoiceDetailScreen*>(); }));

    // The next press opens the order's invoice as saved.
    named<QPushButton>(screen, "orderInvoice")[0]->click();
    sheet = window.findChild<payables::FinanceInvoiceDetailScreen*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Invoice Detail");
}
