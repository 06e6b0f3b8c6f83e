/*
 * Drives the reorder screen by clicking its painted buttons, then reads the outcome from the list
 * model, the order and draft providers, the fake online store and the outbox documents. A test
 * opens the screen with or without a supplier, and that choice sets the keys of its rows: variant
 * ids across all suppliers, catalogue row ids for one supplier. A helper turns such a key into a
 * list row, the row into a rectangle and the rectangle into a click. Saving runs on after the
 * click returns, so results are awaited by letting events run. The fixture's container, store and
 * window are shared by the steps of a test, so later checks often compare with an earlier count.
 */
#include "screens/purchasing/supplier_reorder_screen.h"

#include "fakes/raw_http_server.h"
#include "platform/cloud/https_cloud_functions.h"
#include "providers/accounts/staff_providers.h"
#include "providers/branding_provider.h"
#include "providers/operation_journal.h"
#include "providers/purchasing/reorder_order_creation.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "screens/purchasing/reorder_line_delegate.h"
#include "screens/purchasing/reorder_list_model.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "support/pdf_pages.h"
#include "widgets/email_address_dialog.h"
#include "widgets/page_header.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::ReorderListModel;
using purchasing::SupplierReorderScreen;

namespace {

// The device's outbox is the embedded store and its sending function a local stand-in.
struct SupplierReorderScreenTest : SupplierBuyingFixture {
    // Puts a real HTTPS functions client in the container but points it at the local server below,
    // so the request code runs while nothing leaves the machine.
    std::vector<state::ProviderOverride> moreOverrides() override
    {
        // The lambda holds its own copy of auth instead of this, so the token source can be passed
        // on and called later without reaching back into the fixture.
        const platform::IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        return {state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider,
            std::make_shared<platform::HttpsCloudFunctions>(functions.baseUrl().toString(), network, tokens))};
    }

    // Without a supplier id the screen lists every supplier's group; with one it shows that
    // supplier alone. The window becomes the screen's parent and deletes it at the end, unless a
    // test deletes it first.
    SupplierReorderScreen* open(std::optional<QString> supplierId)
    {
        auto* screen = new SupplierReorderScreen(*container, std::move(supplierId), &window);
        screen->resize(900, 2000);
        screen->show();
        // The lines are worked out on the thread pool.
        processUntil([&] { return screen->showsLines(); });
        return screen;
    }
    // The key must be in the list as filtered now: listRowOf gives -1 for a row the search hides,
    // and there is then no rectangle to click. Scrolling comes before measuring because visualRect
    // answers for the current scroll position.
    QRect entryRect(SupplierReorderScreen* screen, const QString& key)
    {
        const QModelIndex at = screen->model()->index(screen->model()->listRowOf(key));
        screen->list()->scrollTo(at);
        return screen->list()->visualRect(at);
    }
    // The point is in viewport coordinates, as visualRect gives them, so the click goes to the
    // viewport and not to the list widget around it.
    void clickAt(SupplierReorderScreen* screen, const QPoint& point)
    {
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, point);
    }
    // Asks the delegate's own geometry function where the button is, so the click follows the
    // layout if that changes. One press adds one case.
    void plus(SupplierReorderScreen* screen, const QString& key)
    {
        clickAt(screen, purchasing::reorderStepperRects(entryRect(screen, key)).plus.center());
    }
    void minus(SupplierReorderScreen* screen, const QString& key)
    {
        clickAt(screen, purchasing::reorderStepperRects(entryRect(screen, key)).minus.center());
    }
    // The quantity is in cases, not bottles, and includes a suggested one that nobody has touched.
    qint64 quantity(SupplierReorderScreen* screen, const QString& key)
    {
        return screen->model()->quantityAt(screen->model()->listRowOf(key));
    }
    // The row id of the supplier's catalogue row for the variant.
    QString rowIdOf(const QString& supplierId, const QString& variant)
    {
        // Gives an empty id when the supplier has no active row for the variant.
        for (const SupplierProduct& row : container->read(activeSupplierCatalogueProvider)) {
            if (row.supplierId == supplierId && row.shopifyVariantId == variant)
                return row.id;
        }
        return {};
    }
    // Reads what the provider holds at this moment. An order just asked for may not be there yet,
    // so callers wait on the size of this list first.
    QList<SupplierOrder> ordersOf(const QString& supplierId)
    {
        QList<SupplierOrder> out;
        for (const SupplierOrder& order : container->read(supplierOrdersProvider)) {
            if (order.supplierId == supplierId)
                out.append(order);
        }
        return out;
    }
    // Hidden labels count as well, and a message from an earlier step may still be among them, so
    // a later check has to compare with a count taken before.
    int restoredMessages()
    {
        int count = 0;
        for (QLabel* label : window.findChildren<QLabel*>())
            count += label->text() == "Draft order restored" ? 1 : 0;
        return count;
    }
    // Counts the writes since the online store was made, so a test takes the number before it acts
    // and looks at the difference.
    int minStockWrites() { return int(online.operations().count(QStringLiteral("MetafieldsSet"))); }
    // Reads the fake online store itself, not the app's copy, which shows that the write arrived.
    // The value belongs to the product, hence the step from variant to product.
    QString minStockOf(const QString& variant)
    {
        return online.product(productOf.value(variant)).metafields.value(QStringLiteral("custom.MinStock")).value;
    }
    // No record gives nullopt, which a test can tell from a record with empty fields.
    std::optional<QVariantMap> outbox(const QString& id)
    {
        const auto read = await(store->get(collection("email_outbox/" + id)));
        if (!read.exists)
            return std::nullopt;
        return read.data;
    }

    QNetworkAccessManager network;
    // Answers each request with success and an empty object, so the outbox record, not the reply,
    // is what the tests look at.
    fakes::RawHttpServer functions{[](const fakes::ReceivedRequest&) { return fakes::ScriptedReply::json(200, "{}"); }};
};

TEST_F(SupplierReorderScreenTest, AllSuppliersGroupsOrderOnlyTheirLinesWithQuantitiesAndOfferTheOrderUntilAChange)
{
    SupplierReorderScreen* screen = open(std::nullopt);
    EXPECT_EQ(screen->header()->title(), "Reorder");
    ReorderListModel* model = screen->model();
    // The sloe gin is 7 below its minimum of 5 with Speyside alone: 2 cases of 6.
    const int sloeRow = model->listRowOf(sloe);
    ASSERT_GE(sloeRow, 0);
    // 7 missing bottles in cases of 6 round up to 2 cases. One case would bring the stock from -2
    // to 4, still under 5.
    EXPECT_EQ(model->quantityAt(sloeRow), 2);
    EXPECT_EQ(model->groups()[model->groupOfKey(sloe)].supplierName, "Speyside Traders");
    EXPECT_EQ(model->listRowOf(gin), -1) << "the gin stands at its minimum";

    // Stepping a line repaints that line alone.
    const int header = sloeRow - model->entryAt(sloeRow).index - 1;
    QList<int> repainted;
    bool laidOut = false;
    // A step has to announce itself through repaintRows alone. A dataChanged from the model sets
    // laidOut and fails the test.
    const auto repaints = QObject::connect(model, &ReorderListModel::repaintRows, [&](const QList<int>& rows) { repainted += rows; });
    const auto changes = QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { laidOut = true; });
    plus(screen, sloe);
    EXPECT_EQ(quantity(screen, sloe), 3);
    EXPECT_EQ(repainted, (QList<int>{sloeRow, header})); // the line, and its group's button
    EXPECT_FALSE(laidOut);
    // Both lambdas write to locals of this test, while the model lives on with the window after
    // the test body ends. The connections must not outlast the locals.
    QObject::disconnect(repaints);
    QObject::disconnect(changes);

    ASSERT_TRUE(model->groupAt(header));
    // No events run between the two presses, so the second one finds the first still saving. The
    // single order awaited below shows that it was ignored.
    screen->pressGroupButton(header);
    screen->pressGroupButton(header); // while saving: nothing more
    // The group learns its order's id and the provider receives the order separately, so each is
    // waited for.
    ASSERT_TRUE(processUntil([&] { return model->groupState(model->entryAt(header).group).orderId.has_value(); }));
    ASSERT_TRUE(processUntil([&] { return ordersOf("s1").size() == 1; }));
    const SupplierOrder made = ordersOf("s1")[0];
    EXPECT_EQ(made.status, SupplierOrderStatus::draft);
    const auto sloeLine = std::find_if(made.lines.cbegin(), made.lines.cend(),
        [&](const SupplierOrderLine& line) { return line.shopifyVariantId == sloe; });
    ASSERT_NE(sloeLine, made.lines.cend());
    // The stepped quantity of 3 goes into the order, not the suggested 2.
    EXPECT_EQ(sloeLine->casesOrdered, 3);
    // The price is for a whole case of 6, not for a bottle: 2 such cases make the £120.00 that the
    // supplier's own view totals.
    EXPECT_EQ(sloeLine->unitPrice, 60);
    EXPECT_EQ(sloeLine->packSize, 6);
    EXPECT_TRUE(messageShown("Draft order created for Speyside Traders"));

    // Pressed again, the button views the order made.
    screen->pressGroupButton(header);
    EXPECT_EQ(frontPath(), "/suppliers/orders/" + made.id);
    EXPECT_EQ(ordersOf("s1").size(), 1);

    // A quantity changed makes it another order again; a group all at 0 makes none.
    for (const ReorderGroupItem& item : model->groups()[model->groupOfKey(sloe)].items)
        screen->stepQuantity(model->listRowOf(item.threshold.variantId), 0);
    EXPECT_FALSE(model->groupState(model->entryAt(header).group).orderId);
    screen->pressGroupButton(header);
    // That nothing happens can't be waited for as a condition, so a wrongly made order gets a
    // fixed time to turn up.
    processFor(100);
    EXPECT_EQ(ordersOf("s1").size(), 1);
}

TEST_F(SupplierReorderScreenTest, OneSuppliersViewTotalsCreatesItsOrderAndClearsItsDraft)
{
    SupplierReorderScreen* screen = open(QStringLiteral("s1"));
    EXPECT_EQ(screen->header()->title(), "Reorder — Speyside Traders");
    ReorderListModel* model = screen->model();
    // Rum 3 of 10 is cheaper at Highland Direct (£18.50 against £19.00): nothing suggested.
    EXPECT_EQ(quantity(screen, rowIdOf("s1", rum)), 0);
    EXPECT_EQ(quantity(screen, rowIdOf("s1", sloe)), 2);
    // Only the suggested sloe gin counts so far: 2 cases at £60.
    EXPECT_EQ(screen->totalText()->text(), "£120.00");

    // The search hides the sloe gin; the total and the order still count it.
    screen->searchField()->setText("rum");
    EXPECT_EQ(model->listRowOf(rowIdOf("s1", sloe)), -1);
    plus(screen, rowIdOf("s1", rum));
    // One case of rum adds 6 × £19.00 = £114.00 to the £120.00 of the hidden sloe gin.
    EXPECT_EQ(screen->totalText()->text(), "£234.00");
    EXPECT_TRUE(screen->createButton()->isEnabled());
    // The sloe gin needs its row back, as the minus clicks at the end look it up in the filtered
    // list.
    screen->searchField()->clear();

    screen->startSaveDraft();
    EXPECT_TRUE(messageShown("Draft saved"));
    EXPECT_EQ(await(container->notifier(reorderThresholdsProvider).loadDraft("s1")).value(rowIdOf("s1", rum)), 1);

    screen->createButton()->click();
    ASSERT_TRUE(processUntil([&] { return ordersOf("s1").size() == 1; }));
    EXPECT_TRUE(messageShown("Draft order created for Speyside Traders"));
    QStringList products;
    const SupplierOrder made = ordersOf("s1")[0];
    for (const SupplierOrderLine& line : made.lines)
        products.append(line.productName + " ×" + QString::number(line.casesOrdered));
    EXPECT_EQ(products, (QStringList{"Dark Rum 70cl ×1", "Sloe Gin 70cl ×2"})); // both below: by name
    EXPECT_TRUE(await(container->notifier(reorderThresholdsProvider).loadDraft("s1")).isEmpty());
    // quantities() holds only what was changed by hand. Once it is empty the rows fall back to
    // their suggestions, so the sloe gin shows 2 again and the rum 0.
    EXPECT_TRUE(model->quantities().isEmpty());

    // Every quantity at 0: no order to make.
    minus(screen, rowIdOf("s1", sloe));
    minus(screen, rowIdOf("s1", sloe));
    EXPECT_FALSE(screen->createButton()->isEnabled());
}

// As a program killed while the order was being written leaves it: the screen offers to
// finish it (no new order meanwhile) or to give it up.
TEST_F(SupplierReorderScreenTest, AnUnfinishedOrderIsFinishedOnceOrGivenUpFromTheScreen)
{
    // The gin stands at its minimum and has no suggestion, so the 3 cases can only come from the
    // draft.
    const QString line = rowIdOf("s1", gin);
    await(container->notifier(reorderThresholdsProvider).saveDraft("s1", {{line, 3}}));
    // Read after the draft is saved, because the journal entry carries the version of the draft
    // that the order was made from.
    const auto version =
        await(container->read(reorderThresholdRepositoryProvider)->draftVersion(QStringLiteral("s1")));
    const SupplierOrder frozen = SupplierOrder::create(
        {{std::nullopt, gin, QStringLiteral("Hedgerow Gin 70cl"), std::nullopt, std::nullopt, 3, 90.0, 6}}, "s1", now);
    // Writes the journal entry of a pressed button whose order step ended as unknown: neither done
    // nor failed. Both halves of the test use it with the same frozen order.
    const auto interrupt = [&] {
        OperationEntry entry = reorder_order_creation::pressed(frozen, "Speyside Traders", version, now);
        entry.setStep({QStringLiteral("order"), OperationStep::Outcome::unknown, now});
        await(container->read(operationJournalProvider)->write(entry));
    };
    // The first time the entry is in place before the screen opens, so the screen has to find it
    // on its own.
    interrupt();

    SupplierReorderScreen* screen = open(QStringLiteral("s1"));
    ASSERT_TRUE(processUntil([&] { return !screen->unfinishedNote()->isHidden(); }));
    EXPECT_EQ(screen->unfinishedText()->text(),
        "Creating the order did not finish on this device. Finishing makes no second order.");
    EXPECT_FALSE(screen->createButton()->isEnabled());
    screen->findChild<QPushButton*>("finishReorder")->click();
    ASSERT_TRUE(processUntil([&] { return screen->unfinishedNote()->isHidden() && ordersOf("s1").size() == 1; }));
    // The id and the lines are those frozen in the entry. Finishing writes that very order and
    // does not build a new one from the current list.
    EXPECT_EQ(ordersOf("s1")[0].id, frozen.id);
    EXPECT_EQ(ordersOf("s1")[0].lines, frozen.lines);
    EXPECT_TRUE(await(container->notifier(reorderThresholdsProvider).loadDraft("s1")).isEmpty());
    EXPECT_TRUE(messageShown("Draft order created for Speyside Traders"));

    // Given up: nothing more is written, and a new order can be made.
    interrupt();
    // This time the screen is already open, so the note has to appear as the journal changes and
    // not just at opening.
    ASSERT_TRUE(processUntil([&] { return !screen->unfinishedNote()->isHidden(); }));
    screen->findChild<QPushButton*>("giveUpReorder")->click();
    ASSERT_TRUE(processUntil([&] { return screen->unfinishedNote()->isHidden(); }));
    EXPECT_FALSE(reorder_order_creation::unfinished(*container, "s1"));
    // The one order is from the first half, which was finished. Giving up the second entry neither
    // removes it nor adds another.
    EXPECT_EQ(ordersOf("s1").size(), 1);
}

TEST_F(SupplierReorderScreenTest, ADraftSavedOnOneDeviceRestoresOnAnotherUntilItsOrderIsMade)
{
    // B gets a container of its own over the same store and with the same signed-in account, so
    // the two devices share the draft through the store and not through memory.
    state::ProviderContainer& b = other.start({store, kStoreId, [this] { return now; }, client,
        {QStringLiteral("supplier_catalogue"), QStringLiteral("suggestion_cache"), QStringLiteral("operation_journal")},
        {state::overrideWithValue(areaRegistryProvider, applicationAreas()),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth)}});
    // The draft lives in the store: B needs none of A's lists to restore it.
    const auto openOnB = [&] {
        auto* screen = new SupplierReorderScreen(b, QStringLiteral("s1"), &window);
        screen->show();
        return screen;
    };
    // Nothing saved yet: no message.
    SupplierReorderScreen* empty = openOnB();
    processFor(200);
    EXPECT_EQ(restoredMessages(), 0);
    delete empty;

    SupplierReorderScreen* a = open(QStringLiteral("s1"));
    // The gin's suggestion is 0, so one press makes its quantity 1.
    plus(a, rowIdOf("s1", gin));
    a->startSaveDraft();
    ASSERT_TRUE(messageShown("Draft saved"));

    SupplierReorderScreen* onB = openOnB();
    EXPECT_TRUE(messageShown("Draft order restored"));
    // The whole map is compared. The sloe gin's suggested 2 is missing from it, as a draft keeps
    // changed quantities and not suggestions.
    EXPECT_EQ(onB->model()->quantities(), (ReorderQuantities{{rowIdOf("s1", gin), 1}}));
    delete onB;

    a->createButton()->click();
    // The emptied quantities are awaited along with the order, so that A has finished with its
    // draft before B opens again.
    ASSERT_TRUE(processUntil([&] { return ordersOf("s1").size() == 1 && a->model()->quantities().isEmpty(); }));
    // The message from the earlier restore may still be in the window or may go meanwhile. The
    // count may therefore fall, but a rise would mean that the used draft came back.
    const int restoredBefore = restoredMessages();
    SupplierReorderScreen* reopened = openOnB();
    processFor(300);
    EXPECT_TRUE(reopened->model()->quantities().isEmpty());
    EXPECT_LE(restoredMessages(), restoredBefore);
}

TEST_F(SupplierReorderScreenTest, MinStockIsSavedOnceAfterAPauseAndPutBackWhenTheStoreRefuses)
{
    SupplierReorderScreen* screen = open(QStringLiteral("s1"));
    ReorderListModel* model = screen->model();
    const QString ginRow = rowIdOf("s1", gin);
    const QString ginProduct = productOf.value(gin);
    // Presses close together must become one write, so the number of writes is taken before the
    // first press.
    const int before = minStockWrites();
    for (int press = 0; press < 3; ++press)
        clickAt(screen, purchasing::minStockPlusRect(entryRect(screen, ginRow)).center());
    // The gin's minimum is 4, and three presses make it 7. The edit is kept under the product's
    // id, not under the catalogue row's.
    EXPECT_EQ(model->minEdit(ginProduct), 7);
    // Neither a waiting edit nor a running save may be left before the writes are counted.
    ASSERT_TRUE(processUntil([&] { return !model->minEdit(ginProduct) && !model->minSaving(ginProduct); }));
    EXPECT_EQ(minStockWrites(), before + 1);
    EXPECT_EQ(minStockOf(gin), "7");
    // The line's own minimum is refreshed apart from the save, so it gets a wait of its own.
    ASSERT_TRUE(processUntil([&] { return model->shownMinimum(*model->lineAt(model->listRowOf(ginRow))) == 7; }));

    // Minus is refused at 0.
    screen->stepMinStock(model->listRowOf(ginRow), 0);
    clickAt(screen, purchasing::minStockMinusRect(entryRect(screen, ginRow)).center());
    EXPECT_EQ(model->minEdit(ginProduct), 0);
    ASSERT_TRUE(processUntil([&] { return !model->minEdit(ginProduct); }));

    // The refusal is used up by one write: the save near the end of this test goes through without
    // the fault being taken back.
    online.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "metafieldsSet",
        .messages = {"MinStock is locked"}});
    clickAt(screen, purchasing::minStockPlusRect(entryRect(screen, ginRow)).center());
    EXPECT_TRUE(messageShown("Could not save Min Stock: Failed to save MinStock: MinStock is locked"));
    // The refused edit is dropped, so the row shows the stored 0 again and not the 1 that was
    // tried.
    EXPECT_FALSE(model->minEdit(ginProduct));
    EXPECT_EQ(model->shownMinimum(*model->lineAt(model->listRowOf(ginRow))), 0);

    // An edit still waiting when the screen goes is saved, not dropped.
    clickAt(screen, purchasing::minStockPlusRect(entryRect(screen, ginRow)).center());
    // Deleted straight after the click, while the edit of 0 to 1 is still in its pause. Neither
    // screen nor model may be used from here on.
    delete screen;
    ASSERT_TRUE(processUntil([&] { return minStockOf(gin) == "1"; }));
    // And the catalogue held here has it too: the save is over.
    ASSERT_TRUE(processUntil([&] {
        for (const ProductRecord& product : container->read(productsProvider).valueOr({})) {
            if (product->id == ginProduct)
                return product->minStock == 1;
        }
        return false;
    }));
}

TEST_F(SupplierReorderScreenTest, AnOrderEmailedGoesToTheOutboxOnceWithItsPdfAndASentOneIsRefused)
{
    // The shop name ends up in the mail's subject and body, and the user's name in
    // requestedByName, so both are set before the export.
    container->notifier(brandingProvider).set({.shopName = QStringLiteral("Kestrel Spirits")});
    container->notifier(currentAppUserProvider).select(AppUser{.id = "u-1", .name = "Ann"});
    SupplierReorderScreen* screen = open(QStringLiteral("s1"));

    // No address on the supplier: the dialog asks; Cancel sends nothing.
    screen->startExport("email");
    auto* ask = dialog<ui::EmailAddressDialog>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), "Email the order to Speyside Traders");
    // Two addresses are refused with a message in the dialog, which stays open to be corrected.
    ask->field()->setText("one@a.test, two@b.test");
    ask->sendButton()->click();
    EXPECT_EQ(ask->problem()->text(), "Enter one e-mail address.");
    EXPECT_TRUE(ask->isVisible());
    ask->reject();
    processFor(100);

    // The id is worked out from the rows, the date and the supplier, as the screen does it. The
    // same order on the same day therefore meets its own earlier record.
    const QList<ReorderRow> rows = reorderExportRows(screen->model()->lines(), screen->model()->quantities());
    const QString id = reorderEmailId(rows, now.date(), "s1");
    EXPECT_FALSE(outbox(id));

    screen->startExport("email");
    ask = dialog<ui::EmailAddressDialog>();
    ASSERT_TRUE(ask);
    // The spaces around the address are trimmed, as the recipient list checked below shows.
    ask->field()->setText("  orders@speyside.test ");
    ask->sendButton()->click();
    ASSERT_TRUE(messageShown("Order emailed to orders@speyside.test"));
    const std::optional<QVariantMap> record = outbox(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("category").toString(), "supplier_po");
    EXPECT_EQ(record->value("subject").toString(), "Purchase order — Kestrel Spirits");
    EXPECT_EQ(record->value("bodyText").toString(), supplierOrderEmailBody("Kestrel Spirits", rows));
    EXPECT_EQ(record->value("relatedType").toString(), "supplier");
    EXPECT_EQ(record->value("requestedByName").toString(), "Ann");
    EXPECT_EQ(record->value("relatedId").toString(), "s1");
    EXPECT_EQ(record->value("to").toStringList(), QStringList{"orders@speyside.test"});
    const QVariantList attachments = record->value("attachments").toList();
    ASSERT_EQ(attachments.size(), 1);
    const QVariantMap attachment = attachments[0].toMap();
    EXPECT_EQ(attachment.value("filename").toString(), "purchase_order_Speyside_Traders.pdf");
    const RenderedPdf pdf = renderPdf(QByteArray::fromBase64(attachment.value("base64").toByteArray()));
    EXPECT_TRUE(pdf.text.contains("Supplier: Speyside Traders"));
    EXPECT_TRUE(pdf.text.contains("Sloe Gin 70cl"));
    EXPECT_FALSE(pdf.text.contains("£")) << "the list sent carries no prices";

    // The same order while it is queued: no second record, the same answer.
    const QVariant queuedAt = record->value("createdAt");
    Supplier speyside;
    for (const Supplier& each : container->read(suppliersProvider)) {
        if (each.id == "s1")
            speyside = each;
    }
    // With an address on the supplier the export no longer asks. The wait below is needed because
    // the screen reads the supplier from its lines, which are refreshed after the update.
    Supplier withAddress = speyside;
    withAddress.ordersContact = SupplierContact{std::nullopt, std::nullopt, QStringLiteral("orders@speyside.test")};
    await(container->notifier(suppliersProvider).update(speyside, withAddress));
    ASSERT_TRUE(processUntil([&] { return screen->model()->lines().supplier && screen->model()->lines().supplier->ordersContact; }));
    screen->startExport("email");
    processFor(300);
    EXPECT_EQ(outbox(id)->value("createdAt"), queuedAt);

    // Once sent, asking again is refused with the way out.
    await(store->update(collection("email_outbox/" + id), {{"status", "sent"}}));
    screen->startExport("email");
    EXPECT_TRUE(messageShown("Could not email the order: That has already been emailed. Use Resend if you need to send "
                             "it to a different address."));
    // The refusal comes with another way to get the order out: a visible button for the PDF.
    EXPECT_TRUE(processUntil([&] {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == "Export PDF" && button->isVisible())
                return true;
        return false;
    }));
}

} // namespace
