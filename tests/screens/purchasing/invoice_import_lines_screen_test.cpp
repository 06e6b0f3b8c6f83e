/*
 * Drives the real import screen through its own widgets and checks the outcome in the session
 * state behind it. The fixture signs in, replaces locations and products with fixed lists and
 * waits for the locations; a test then opens the screen for supplier s1. From there input goes in
 * by clicks, taps on painted cards or direct session updates, and results are read back as widget
 * text or as state. Work that finishes on the event loop is waited for with processUntil before
 * anything is expected of it. A saved draft has to exist before the screen opens.
 */
#include "screens/purchasing/invoice_import/invoice_import_screen.h"

#include "models/purchasing/invoice_import_draft.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/suppliers/suppliers_settings.h"
#include "screens/purchasing/invoice_import/allocation_cards.h"
#include "screens/purchasing/invoice_import/invoice_ai_section.h"
#include "screens/purchasing/invoice_import/invoice_columns_section.h"
#include "screens/purchasing/invoice_import/invoice_link_dialog.h"
#include "screens/purchasing/invoice_import/stock_receipt_section.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace ravelin::purchasing;

namespace {

// Answers the load at once with two fixed locations. Their ids, W and S, are the ones the fixture
// sets as receiving location and shop, and the ones the allocation checks below expect.
class InvoiceScreenLocations : public LocationsNotifier {
protected:
    QCoro::Task<QList<ShopifyLocation>> load(state::Ref&) override
    {
        co_return QList<ShopifyLocation>{{"W", "Warehouse"}, {"S", "Shop"}};
    }
};

// Builds three products with one variant apiece, with ids made from the title, such as p-Kestrel
// Gin and v-Kestrel Gin. Two titles share the word Kestrel so that a search can find more than
// one, and no variant is called v-missing, which the preview test relies on.
Catalogue invoiceScreenProducts()
{
    Catalogue products;
    for (const char* title : {"Kestrel Gin", "Kestrel Vodka", "Harbour Rum"}) {
        ShopifyProduct product;
        product.id = QStringLiteral("p-") + title;
        product.title = title;
        product.variants = {ProductVariant{.id = QStringLiteral("v-") + title}};
        products.append(makeProductRecord(product));
    }
    return products;
}

struct InvoiceImportLinesScreenTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        await(boxes.open(InvoiceImportDraft::kBox));
        const Catalogue products = invoiceScreenProducts();
        // Both product providers get the same three products, so it makes no difference which of
        // them a part of the screen reads.
        start({state::overrideProvider(locationsProvider, [](state::Ref&) { return std::make_unique<InvoiceScreenLocations>(); }),
            state::overrideWithValue(allProductsUnfilteredProvider, state::AsyncValue<Catalogue>::data(Catalogue(products))),
            state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(Catalogue(products)))});
        signIn();
        container->notifier(shopLocationIdProvider).set(QStringLiteral("S"));
        container->notifier(defaultReceivingLocationProvider).set(QStringLiteral("W"));
        // The locations come from a coroutine, so the provider may hold no value straight after
        // the start. Waiting here lets the tests open the screen with both locations known; a
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(processUntil([&] { return container->read(locationsProvider).hasValue(); }));
    }
    void TearDown() override
    {
        // The screen was built on the container, so it goes before the base class tears down.
        // Deleting a null pointer does nothing, which covers a test that stopped before open().
        delete screen;
        SignedInStore::TearDown();
    }
    void open()
    {
        screen = new InvoiceImportScreen(*container, nullptr, QStringLiteral("s1"), {});
        screen->resize(1100, 900);
        // Widgets report isVisible() only once their top-level window is shown, and the card
        // geometry needs a laid-out view, hence the fixed size and the show.
        screen->show();
    }
    InvoiceImportSession& session() { return screen->session(); }
    // Finds the message label by object name anywhere in the window and gives an empty string
    // while there is none. Tests can therefore wait for a non-empty text without checking for the
    // label first.
    QString transientText()
    {
        const auto* label = screen->window()->findChild<QLabel*>(QStringLiteral("transientMessage"));
        return label ? label->text() : QString();
    }

    InvoiceImportScreen* screen = nullptr;
};

TEST_F(InvoiceImportLinesScreenTest, RolesParseAndTheReceiptCardsActOnTaps)
{
    open();
    // The quantity 2 is whole and can be received as it is, while 0.83 is not and must be
    // confirmed by hand. The two lines take these separate paths through the rest of the test.
    await(session().loadFile(QStringLiteral("inv.csv"), "Name,Price,Qty\nKestrel Gin,60,2\nOdd Gin,30,0.83\n"));
    InvoiceColumnsSection* columns = screen->columns();
    ASSERT_TRUE(columns->isVisible());
    ASSERT_TRUE(columns->roleMenu(2));
    columns->roleMenu(0)->setCurrentIndex(int(ColumnRole::name));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand. Using the role's number as the index relies on the menu listing the roles
    // in enum order.
    emit columns->roleMenu(0)->activated(int(ColumnRole::name));
    columns->roleMenu(2)->setCurrentIndex(int(ColumnRole::qty));
    emit columns->roleMenu(2)->activated(int(ColumnRole::qty));
    EXPECT_EQ(columns->parseButton()->text(), "Parse Invoice");
    columns->parseButton()->click();
    ASSERT_TRUE(processUntil([&] { return !columns->messageText().isEmpty(); }));
    EXPECT_TRUE(columns->messageText().startsWith("Map a column to Case Price (WSP) before parsing."));
    // The price role is set through the session this time, not the menu, and the same button then
    // gets past the check that stopped it before.
    session().setColumnRole(1, ColumnRole::price);
    columns->parseButton()->click();
    ASSERT_TRUE(processUntil([&] { return session().state().lines.size() == 2 && !session().state().parsing; }));
    EXPECT_EQ(columns->countText(), "2 lines parsed \u2014 0 matched, 2 unmatched.");
    EXPECT_EQ(columns->parseButton()->text(), "Re-parse Invoice");

    session().setStep(4);
    StockReceiptSection* receipt = screen->receipt();
    ASSERT_TRUE(receipt->isVisible());
    EXPECT_TRUE(receipt->noticeText().startsWith("1 line need a quantity confirmed before receiving."));
    QLineEdit* field = receipt->confirmField(1);
    ASSERT_TRUE(field);
    // A text that is no number must leave overrideQty unset and show the error, so the line goes
    // on waiting for its confirmation.
    field->setText(QStringLiteral("x"));
    receipt->confirm(1);
    EXPECT_EQ(transientText(), kConfirmQtyError);
    EXPECT_EQ(session().state().lines.at(1).overrideQty, std::nullopt);

    AllocationCardsModel* model = receipt->cardsModel();
    // Only the line with quantity 2 has a card so far. Card rows and line indexes are separate
    // numbers, and the allocations are looked up by line index.
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex card = model->index(0);
    const QRect rect = receipt->cards()->visualRect(card);
    // The cards are painted by a delegate and have no button widgets to click. The test asks the
    // delegate for the card's layout and taps the centre of a rectangle in it.
    const AllocationCardLayout layout = receipt->cardsDelegate()->layoutFor(rect, 0);
    ASSERT_EQ(layout.rows.size(), 2) << "split: warehouse and shop";
    EXPECT_TRUE(layout.rows.at(0).remove.isNull()) << "no Remove in split mode";
    EXPECT_TRUE(layout.addLocation.isNull()) << "no Add location in split mode";
    EXPECT_EQ(session().state().allocations.at(0), (LineAllocation{{"W", 0}, {"S", 2}})) << "2 bottles, shop maximum 2";
    // The total stays at 2: taking one from the shop moves S from 2 to 1 and W from 0 to 1.
    EXPECT_TRUE(receipt->cardsDelegate()->tap(card, rect, layout.rows.at(1).decrease.center()));
    EXPECT_EQ(session().state().allocations.at(0), (LineAllocation{{"W", 1}, {"S", 1}})) << "the other row follows";
    EXPECT_TRUE(receipt->cardsDelegate()->tap(card, rect, layout.tick.center()));
    EXPECT_FALSE(session().state().lines.at(0).receiveStock);

    field->setText(QStringLiteral("3"));
    receipt->confirm(1);
    EXPECT_EQ(session().state().lines.at(1).overrideQty, 3);
    EXPECT_EQ(model->rowCount(), 2) << "the confirmed line's card joins the list";
    receipt->modeButton(ReceiptMode::warehouse)->click();
    EXPECT_EQ(session().state().allocations.at(1), (LineAllocation{{"W", 3}}));

    // A re-parse replaces every line: the confirmed quantity goes with the old ones.
    session().setStep(0);
    columns->parseButton()->click();
    ASSERT_TRUE(processUntil([&] { return session().state().lines.size() == 2 && !session().state().parsing; }));
    EXPECT_EQ(session().state().lines.at(1).overrideQty, std::nullopt);
    ASSERT_TRUE(receipt->confirmField(1));
    // The field must show the newly parsed quantity again, not the 3 typed earlier.
    EXPECT_EQ(receipt->confirmField(1)->text(), QString::number(session().state().lines.at(1).caseQty))
        << "the confirmation card starts afresh";
}

TEST_F(InvoiceImportLinesScreenTest, TheLinkDialogSearchesCaseBlind)
{
    open();
    // No file is loaded here; the dialog takes its title from the line passed in.
    InvoiceLinkDialog* dialog = showLinkDialog(session(), 0, InvoiceLine{.productName = "Gin"}, screen);
    EXPECT_EQ(dialog->windowTitle(), "Link: Gin");
    EXPECT_EQ(dialog->messageText(), "Type at least 2 characters");
    dialog->searchField()->setText(QStringLiteral("k"));
    EXPECT_EQ(dialog->messageText(), "Type at least 2 characters");
    // Upper case input still finds Kestrel Gin and Kestrel Vodka, and leaves out Harbour Rum.
    dialog->searchField()->setText(QStringLiteral("KESTREL"));
    EXPECT_EQ(dialog->results()->count(), 2);
    dialog->searchField()->setText(QStringLiteral("whisky"));
    EXPECT_EQ(dialog->messageText(), "No products found");
    dialog->reject();
}

TEST_F(InvoiceImportLinesScreenTest, NoAiKeySaysSoAndAFailedReadingShowsItsDiagnosticAsText)
{
    open();
    // Puts the session in the state of a loaded PDF with one page and no text on it, without
    // reading a file. The isPdf flag is what should bring up the AI section in place of the column
    // roles.
    session().update([](InvoiceImportState& s) {
        s.isPdf = true;
        s.fileBytes = QByteArray("%PDF");
        s.fileName = QStringLiteral("inv.pdf");
        s.pdfPageTexts = QStringList{QString()};
    });
    InvoiceAiSection* ai = screen->aiSection();
    ASSERT_TRUE(ai->isVisible());
    EXPECT_FALSE(screen->columns()->isVisible());
    EXPECT_TRUE(ai->statusText().startsWith("Add or review the extraction hint below, then Extract."));
    EXPECT_EQ(ai->extractButton()->text(), "Extract invoice");
    ai->extractButton()->click();
    ASSERT_TRUE(processUntil([&] { return !transientText().isEmpty(); }));
    EXPECT_EQ(transientText(), "No Anthropic API key configured. Add one in Settings.");

    session().update([](InvoiceImportState& s) {
        // The diagnostic holds markup on purpose: its tags must come back as plain characters.
        s.extraction = InvoiceExtractResult::failed().withDiagnostic(QStringLiteral("vision: <b>no</b> pages"));
    });
    EXPECT_EQ(ai->extractButton()->text(), "Re-extract with hint");
    EXPECT_TRUE(ai->failureText().startsWith("Could not extract invoice data"));
    EXPECT_EQ(ai->diagnosticText(), "vision: <b>no</b> pages");

    InvoiceExtractResult read;
    read.invoiceNumber = QStringLiteral("INV-7");
    read.invoiceDate = QDate(2026, 3, 5);
    read.totalGross = 120;
    // The first line is sold as Singles, so its 3 belongs under Items and the Cases cell shows a
    // dash. The second names no unit but has a pack of 12, so its 2 counts as cases.
    read.lines = {InvoiceExtractLine{"Singles Gin", std::nullopt, 9, 3, 3.0, "Singles", 6, {}, {}},
        InvoiceExtractLine{"Case Gin", QStringLiteral("C1"), 60, 2, 2.0, std::nullopt, 12, {}, {}}};
    SupplierProduct other;
    other.shopifyVariantId = QStringLiteral("v-missing");
    session().update([&](InvoiceImportState& s) {
        s.extraction = read;
        s.lines = {InvoiceLine{.productName = "Singles Gin", .catalogueMatch = other}, InvoiceLine{.productName = "Case Gin"}};
    });
    EXPECT_EQ(ai->chipTexts(), (QStringList{"Invoice: #INV-7", "Date: 5 Mar 2026", "Gross: \u00a3120.00"}));
    QTableWidget* table = ai->previewTable();
    EXPECT_EQ(table->item(0, 2)->text(), "\u2014") << "a singles line counts under Items";
    EXPECT_EQ(table->item(0, 4)->text(), "3");
    EXPECT_EQ(table->item(1, 2)->text(), "2") << "no unit of issue, pack 12: Cases";
    EXPECT_EQ(table->item(1, 3)->text(), "\u00a360.00");
    QStringList matched;
    // This column holds a cell widget, not a table item, so its text is collected from the labels
    // inside.
    for (const QLabel* label : table->cellWidget(0, 8)->findChildren<QLabel*>())
        matched.append(label->text());
    EXPECT_TRUE(matched.contains("?")) << "a variant outside the cache";
    EXPECT_EQ(ai->statusText(), "2 lines extracted \u2014 1 matched, 1 unmatched.");
}

TEST_F(InvoiceImportLinesScreenTest, DismissingTheResumeOfferDiscardsTheDraft)
{
    InvoiceImportDraft draft;
    draft.supplierId = QStringLiteral("s1");
    // One hour before the fixture's clock, which the dialog words as saved 1 h ago.
    draft.savedAt = now.addSecs(-3600).toString(Qt::ISODateWithMs);
    draft.fileName = QStringLiteral("inv.pdf");
    draft.extraction.lines = {InvoiceExtractLine{"Kestrel Gin", std::nullopt, 60, 1, 1.0, "Cases", 6, {}, {}}};
    // Saved before open() and under the same supplier id, s1, that the screen is opened with;
    // otherwise there would be no draft to offer.
    container->read(invoiceImportDraftStoreProvider)->save(draft, kStoreId, std::nullopt);
    open();
    QMessageBox* box = nullptr;
    // The box appears some time after the screen opens. The condition stores the pointer as it
    // looks, so box is set once the wait succeeds; after the box has closed it is not used again.
    ASSERT_TRUE(processUntil([&] { return (box = screen->findChild<QMessageBox*>("resumeImportDialog")) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), "Resume unfinished import?");
    EXPECT_TRUE(box->text().startsWith("An in-progress invoice import for this supplier was found (saved 1 h ago):"));
    box->reject();
    ASSERT_TRUE(processUntil([&] { return !screen->findChild<QMessageBox*>("resumeImportDialog"); }));
    // The discard follows the dialog's closing by a turn of the event loop or more.
    EXPECT_EVENTUALLY_FALSE(await(container->read(invoiceImportDraftStoreProvider)->load("s1", kStoreId)).has_value());
}

} // namespace
