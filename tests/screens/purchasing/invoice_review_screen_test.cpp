// The invoice import wizard's review and commit steps as staff see them.
#include "screens/purchasing/invoice_import/invoice_import_screen.h"

#include "models/purchasing/invoice_import_draft.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/deployment_settings.h"
#include "providers/area_registry.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"
#include "screens/purchasing/invoice_import/confirm_commit_section.h"
#include "screens/purchasing/invoice_import/lines_needing_action_section.h"
#include "screens/purchasing/invoice_import/po_choice_section.h"
#include "screens/purchasing/invoice_import/price_review_section.h"
#include "screens/purchasing/invoice_import/price_review_table.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "screens/finance/invoices/invoice_form_widgets.h"
#include "screens/purchasing/invoice_import/record_invoice_offer.h"
#include "screens/purchasing/invoice_import/review_dialogs.h"
#include "screens/purchasing/invoice_import/rollback_area.h"
#include "widgets/form_field.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::InvoiceImportScreen;

namespace {

// Opens the wizard for supplier "s1" in SetUp, unlike a fixture that leaves this to each test. The
// tests mostly write a ready-made state into the session and read what the sections make of it, so
// no invoice file has to be parsed.
struct InvoiceReviewScreenTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        for (const QString& box : {InvoiceImportDraft::kBox, QStringLiteral("tab_prefs")})
            await(boxes.open(box));
        // Default deployment settings replace whatever the provider would otherwise give, so the
        // results do not depend on where the tests run.
        start({state::overrideWithValue(areaRegistryProvider, areas),
            state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings())});
        signIn();
        Supplier supplier;
        supplier.id = QStringLiteral("s1");
        supplier.name = QStringLiteral("Speyside Traders");
        await(store->set(collection("suppliers") + "/s1", supplier.toMap()));
        // The supplier's name appears in the sections' texts, so it has to have arrived before the
        // screen is built.
        ASSERT_TRUE(processUntil([&] { return container->read(suppliersProvider).size() == 1; }));
        screen = new InvoiceImportScreen(*container, &router, QStringLiteral("s1"), QString());
        screen->resize(1100, 800);
        screen->show();
    }
    void TearDown() override
    {
        // Deleted before the base class tears down, because the screen uses the container and the
        // router.
        delete screen;
        SignedInStore::TearDown();
    }
    InvoiceImportSession& session() { return screen->session(); }
    // Stores an order and waits until the provider lists one more than before. It therefore only
    // suits new orders: storing an existing id again would leave the count unchanged and the wait
    // would fail. The fixed date and single line give the picker text "2024-03-07 — 1 lines".
    SupplierOrder putOrder(SupplierOrderStatus status)
    {
        SupplierOrder order = SupplierOrder::create(
            {{std::nullopt, "v1", "Gin", std::nullopt, std::nullopt, 1, 60, 6}}, "s1", QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
        order.status = status;
        const qsizetype before = container->read(supplierOrdersProvider).size();
        await(store->set(collection("supplier_orders") + "/" + order.id, order.toMap()));
        EXPECT_TRUE(processUntil([&] { return container->read(supplierOrdersProvider).size() == before + 1; }));
        return order;
    }
    // Builds a line matched to a catalogue row that has a shop variant, which is what keeps it out
    // of the lines needing action. Both ids come from the name, so two lines with the same name
    // point at the same product.
    static InvoiceLine linked(const QString& name)
    {
        SupplierProduct row;
        row.id = name + QStringLiteral("-row");
        row.shopifyVariantId = name + QStringLiteral("-v");
        return InvoiceLine{.productName = name, .casePrice = 10, .catalogueMatch = row};
    }

    std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    navigation::Router router{routeTableOf(areas)};
    InvoiceImportScreen* screen = nullptr;
};

TEST_F(InvoiceReviewScreenTest, ThePurchaseOrderChoiceOffersOnlySentOrdersAndKeepsItsPick)
{
    purchasing::PoChoiceSection* choice = screen->poChoice();
    session().setStep(1);
    EXPECT_FALSE(choice->option(int(PoMode::linkExisting))->isEnabled()) << "no sent order";
    EXPECT_FALSE(choice->orderPicker()->isVisible());
    EXPECT_TRUE(choice->option(int(PoMode::none))->isChecked());
    putOrder(SupplierOrderStatus::draft);
    const SupplierOrder sent = putOrder(SupplierOrderStatus::sent);
    // The edit changes nothing. It only makes the session announce a change, after which the
    // section is expected to show the orders that have arrived.
    session().update([](InvoiceImportState&) {});
    ASSERT_TRUE(choice->option(int(PoMode::linkExisting))->isEnabled());
    choice->option(int(PoMode::linkExisting))->click();
    ASSERT_TRUE(choice->orderPicker()->isVisible());
    // Two orders are stored, but the draft is left out.
    ASSERT_EQ(choice->orderPicker()->count(), 1);
    EXPECT_EQ(choice->orderPicker()->itemText(0), "2024-03-07 \u2014 1 lines");
    // Nothing is picked on the user's behalf, even when only one order is offered.
    EXPECT_EQ(choice->orderPicker()->currentIndex(), -1);
    // Qt emits activated only for a user's choice, not when code sets the index, so the signal is
    // sent by hand.
    emit choice->orderPicker()->activated(0);
    EXPECT_EQ(session().state().selectedPoId, sent.id);
    // Choosing no order hides the picker but does not forget the pick, which comes back when
    // linking is chosen again.
    choice->option(int(PoMode::none))->click();
    EXPECT_FALSE(choice->orderPicker()->isVisible());
    choice->option(int(PoMode::linkExisting))->click();
    EXPECT_EQ(choice->orderPicker()->currentText(), "2024-03-07 \u2014 1 lines") << "the earlier pick shows again";

    // Received on another device meanwhile: no longer offered, shown by its id.
    putOrder(SupplierOrderStatus::sent);
    // A copy with the same id, so storing it below replaces the sent order instead of adding one.
    // The other order stored just before keeps the list from becoming empty.
    SupplierOrder received = sent;
    received.status = SupplierOrderStatus::received;
    await(store->set(collection("supplier_orders") + "/" + sent.id, received.toMap()));
    // Waits for both changes at once: a size of 1 alone could also be the state before the new
    // order arrived.
    ASSERT_TRUE(processUntil([&] { return session().offeredOrders().size() == 1 && session().offeredOrders()[0].id != sent.id; }));
    session().update([](InvoiceImportState&) {});
    // The picked order is no longer in the list, so no entry can be current. The placeholder
    // carries its id so that the link does not vanish from view.
    EXPECT_EQ(choice->orderPicker()->currentIndex(), -1);
    EXPECT_EQ(choice->orderPicker()->placeholderText(), sent.id);
}

TEST_F(InvoiceReviewScreenTest, LinesNeedingActionShareATickByNameAndCountWhatWillBeMade)
{
    purchasing::LinesNeedingActionSection* section = screen->linesNeedingAction();
    EXPECT_EQ(section->introText(), "All invoice lines were matched automatically. Nothing to do here.");
    // A catalogue row without a shop variant: the product is known but not stocked, so its card
    // reads differently from that of an unknown product.
    SupplierProduct known;
    known.id = QStringLiteral("row-known");
    session().update([&](InvoiceImportState& s) {
        s.lines = {InvoiceLine{.productName = "Mezcal", .supplierCode = QStringLiteral("MZ1")}, InvoiceLine{.productName = "Mezcal"},
            InvoiceLine{.productName = "Pisco", .catalogueMatch = known}, linked("Gin")};
    });
    // Four lines give three cards: the two Mezcal lines and Pisco. Gin has a variant and needs
    // nothing.
    ASSERT_EQ(section->cards().size(), 3);
    EXPECT_EQ(section->cards()[0].chip->text(), "Unknown product");
    EXPECT_EQ(section->cards()[0].tick->text(), "Add to catalogue");
    EXPECT_EQ(section->cards()[2].chip->text(), "Not currently stocked");
    EXPECT_EQ(section->cards()[2].tick->text(), "Create & stock");
    // The count goes by lines, so the two Mezcal lines count separately: 2 + 1 = 3.
    EXPECT_EQ(section->toCreateText(), "3 products will be created and stocked for Speyside Traders.");
    // Clears the tick on the second Mezcal card. The choice is kept by product name, so the first
    // card follows and the count drops from 3 to 1, leaving Pisco.
    section->cards()[1].tick->click();
    EXPECT_FALSE(section->cards()[0].tick->isChecked()) << "one name, one tick";
    EXPECT_EQ(section->toCreateText(), "1 product will be created and stocked for Speyside Traders.");
    // The step's title still counts the three lines, whether or not they are ticked.
    EXPECT_EQ(screen->stepTitle(3), "Lines Needing Action \u2014 3 lines");
}

TEST_F(InvoiceReviewScreenTest, ThePriceReviewListsChangesWithItsRulesAndItsDialogsTakeOnlyPrices)
{
    purchasing::PriceReviewSection* review = screen->priceReview();
    session().update([&](InvoiceImportState& s) { s.lines = {linked("Gin")}; });
    // isVisibleTo asks whether the widget would show if the section did. The wizard is still on
    // its first step here, so isVisible would be false whatever the section decided.
    EXPECT_TRUE(review->noChanges()->isVisibleTo(review));
    EXPECT_EQ(review->model()->rowCount(), 0);

    // Has no cost change, only a selling price of 40 above a recommended price of 35. That alone
    // is enough to list the line.
    InvoiceLine rrpOnly = linked("Rum");
    rrpOnly.currentSellPrice = 40;
    rrpOnly.effectiveRrp = 35;
    rrpOnly.sellPriceExceedsRrp = true;
    session().update([&](InvoiceImportState& s) { s.lines = {linked("Gin"), rrpOnly}; });
    ASSERT_EQ(review->model()->rowCount(), 1);
    EXPECT_FALSE(review->noChanges()->isVisibleTo(review));
    const auto at = [&](int column) { return review->model()->index(0, column); };
    EXPECT_EQ(at(purchasing::PriceReviewModel::rrp).data(Qt::ForegroundRole).value<QColor>(), QColor(0xE6, 0x51, 0x00));
    // With no new cost to apply, the cost tick is disabled, while the selling price can still be
    // ticked.
    EXPECT_FALSE(review->model()->flags(at(purchasing::PriceReviewModel::tickCost)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(review->model()->flags(at(purchasing::PriceReviewModel::tickSell)) & Qt::ItemIsEnabled);
    EXPECT_EQ(screen->stepTitle(2), "Price Review \u2014 1 line");

    // The first argument says whether a price is already overridden. When it is false there is
    // nothing to clear, so the clear button is not made at all.
    purchasing::PriceEditDialog dialog(false, QStringLiteral("Sell Price"), 40, screen);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Override Sell Price");
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("clearButton"))) << "nothing overridden yet";
    // Zero, text and an empty field each leave the dialog open with no answer, so a caller never
    // receives an unusable price.
    for (const char* refused : {"0", "abc", ""}) {
        dialog.field()->setText(QString::fromUtf8(refused));
        dialog.tryAccept();
        EXPECT_TRUE(dialog.isVisible()) << refused;
        EXPECT_FALSE(dialog.answer()) << refused;
    }
    dialog.field()->setText(QStringLiteral("36.5"));
    dialog.tryAccept();
    ASSERT_TRUE(dialog.answer());
    // The answer holds either a number or the cleared marker, so a caller must check which one it
    // has before reading a price.
    EXPECT_EQ(std::get<double>(*dialog.answer()), 36.5);
    purchasing::PackSizeDialog pack(QStringLiteral("Gin"), true, 6, screen);
    pack.show();
    pack.field()->setText(QStringLiteral("0"));
    pack.tryAccept();
    EXPECT_TRUE(pack.isVisible());
    // Clearing is accepted even though the field still holds the refused 0: the button answers
    // without reading the field.
    pack.findChild<QPushButton*>(QStringLiteral("clearButton"))->click();
    ASSERT_TRUE(pack.answer());
    EXPECT_TRUE(std::holds_alternative<purchasing::ReviewCleared>(*pack.answer()));
}

TEST_F(InvoiceReviewScreenTest, TheLastStepShowsThePlanThenTheReportAndADismissedLayoutPrintsNothing)
{
    purchasing::ConfirmCommitSection* confirm = screen->confirmCommit();
    // One line asks for both a price update and stock, and two ask for stock only, so the plan
    // reads 1 price update and 3 stock lines.
    InvoiceLine priced = linked("Gin");
    priced.updateSellPrice = true;
    priced.receiveStock = true;
    InvoiceLine stocked = linked("Rum");
    stocked.receiveStock = true;
    session().update([&](InvoiceImportState& s) {
        s.lines = {priced, stocked, stocked};
        s.currentStep = 5;
        s.isPdf = true;
        InvoiceExtractResult read;
        read.totalGross = 120;
        s.extraction = read;
    });
    EXPECT_EQ(confirm->planLine()->text(), "1 price update \u00b7 3 stock lines");
    EXPECT_TRUE(confirm->commitButton()->isEnabled());

    // A hand-made record of a finished import. Its receipts put 6 bottles at "shop-id" and 6 + 12
    // = 18 at "back-id", which gives the total of 24 in the report.
    InvoiceCommitPlan record;
    record.receipts = {{{{"shop-id", 6}, {"back-id", 6}}, "Gin"}, {{{"back-id", 12}}, "Rum"}};
    record.priceChanges = {{"22.50", "20.00", "p1", "Gin", "v1"}};
    record.pricesAdjusted = 1;
    record.linesReceived = 2;
    // Writing the finished state directly swaps the plan for the report without running a commit.
    session().update([&](InvoiceImportState& s) {
        s.committed = true;
        s.commitRecord = record;
        s.commitStatus = record.summary();
    });
    ASSERT_TRUE(confirm->doneView()->isVisibleTo(confirm));
    const QStringList rows = confirm->reportRows();
    // An assertion, not an expectation, because the rows are indexed below and a shorter list
    // would be read past its end.
    ASSERT_GE(rows.size(), 5);
    EXPECT_EQ(rows[0], "Prices updated (1)");
    EXPECT_EQ(rows[2], "Stock received (2 lines)");
    EXPECT_EQ(rows[3].trimmed(), "Total: 24   \u00b7   back-id: 18   \u00b7   shop-id: 6") << "places not loaded show their ids";

    bool asked = false;
    // Replaces the layout question so that no dialog opens. An empty answer means the user
    // dismissed it, which differs from either yes or no.
    confirm->setLayoutChoice([&asked](QWidget*) -> QCoro::Task<std::optional<bool>> {
        asked = true;
        co_return std::nullopt;
    });
    // Printing must end cleanly after a dismissal: the print button is back, so the user can try
    // again.
    await(confirm->printReport());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(confirm->printButton()->isVisibleTo(confirm)) << "no spinner stays";
}

TEST_F(InvoiceReviewScreenTest, APdfsFinanceRowAndAFailedCommitShowsWhy)
{
    purchasing::ConfirmCommitSection* confirm = screen->confirmCommit();
    InvoiceLine unknownA{.productName = "Mezcal"};
    InvoiceLine unknownB{.productName = "Pisco"};
    session().update([&](InvoiceImportState& s) {
        s.lines = {unknownA, unknownB};
        // Only Pisco is stored as unticked. Mezcal has no entry and counts as ticked, which is why
        // the plan shows 1 new product and 1 skipped.
        s.addToCatalogue.insert(QStringLiteral("Pisco"), false);
        s.currentStep = 5;
        s.isPdf = true;
        // An extraction with nothing read: there is a PDF, so a finance row is shown, but its
        // amount is zero and the commit is refused.
        s.extraction = InvoiceExtractResult{};
    });
    EXPECT_EQ(confirm->planLine()->text(), "0 price updates \u00b7 0 stock lines \u00b7 1 new product \u00b7 1 skipped");
    EXPECT_EQ(confirm->financeRow()->text(), "\u00a30.00") << "no number, no total";
    // Nothing to pay, as read: refused until the amount is put right here.
    EXPECT_FALSE(confirm->commitButton()->isEnabled());
    EXPECT_TRUE(confirm->payablesWarning()->text().startsWith("The amount payable reads as \u00a30.00"));
    // Setting the text from code does not emit editingFinished, so it is sent by hand below. Only
    // then does the amount reach the session and allow the commit.
    confirm->payablesAmountField()->setText(QStringLiteral("120.00"));
    emit confirm->payablesAmountField()->editingFinished();
    EXPECT_EQ(session().state().payablesAmount, 120.0);
    EXPECT_TRUE(confirm->commitButton()->isEnabled());
    EXPECT_FALSE(confirm->payablesWarning()->isVisibleTo(confirm)) << "no lines to measure it against";

    // This device cannot keep the commit's journal: the failure is shown, nothing is kept.
    await(screen->session().commitChanges(
        [](QString, QString) -> QCoro::Task<> { co_return; }, [](QString) -> QCoro::Task<bool> { co_return true; }));
    // A failed commit leaves the reason on screen, the button enabled for another try and the
    // state uncommitted.
    EXPECT_FALSE(confirm->errorLine()->text().isEmpty());
    EXPECT_TRUE(confirm->commitButton()->isEnabled());
    EXPECT_FALSE(session().state().committed);

    // A total read ten times too large against lines of £138.00: a warning, the amount
    // offered to correct.
    session().update([](InvoiceImportState& s) {
        // Two cases at 69 come to 138, and the total of 1656 is twelve times that.
        s.lines = {InvoiceLine{.productName = "Gin", .casePrice = 69, .caseQty = 2}};
        InvoiceExtractResult read;
        read.totalGross = 1656;
        s.extraction = read;
        // Drops the 120.00 typed earlier. A typed amount left in place would stand in for the
        // total just read, and the field would not show 1656.00.
        s.payablesAmount.reset();
    });
    EXPECT_EQ(confirm->payablesAmountField()->text(), "1656.00");
    EXPECT_TRUE(confirm->payablesWarning()->isVisibleTo(confirm));
    EXPECT_TRUE(confirm->payablesWarning()->text().startsWith("The amount payable, \u00a31656.00, is not what the lines come to"));
    EXPECT_TRUE(confirm->commitButton()->isEnabled()) << "a warning, not a refusal";
}

TEST_F(InvoiceReviewScreenTest, TheProposedSellPriceFollowsTheRoundingChosen)
{
    InvoiceLine line = linked("Gin");
    // The line's case price is 10, so a reference of 9 makes a cost change and puts the line in
    // the table.
    line.referenceCaseCost = 9;
    line.proposedSellPrice = 58.62;
    session().update([&](InvoiceImportState& s) { s.lines = {line}; });
    purchasing::PriceReviewModel* model = screen->priceReview()->model();
    ASSERT_EQ(model->rowCount(), 1);
    const auto proposed = [&] { return model->index(0, purchasing::PriceReviewModel::propSell).data().toString(); };
    struct Row {
        pricing::RoundMode mode;
        const char* shown;
    };
    // From 58.62 the nearest half is 58.50 and the nearest pound is 59.00. The nearest quarter is
    // also 58.50, since it is 0.12 away and 58.75 is 0.13 away. Without rounding the price stays
    // as it is.
    for (const Row& row : {Row{pricing::RoundMode::p50, "\u00a358.50"}, Row{pricing::RoundMode::p1, "\u00a359.00"},
             Row{pricing::RoundMode::p25, "\u00a358.50"}, Row{pricing::RoundMode::none, "\u00a358.62"}}) {
        session().setRoundMode(row.mode);
        EXPECT_EQ(proposed(), QString::fromUtf8(row.shown)) << int(row.mode);
    }
    session().setRoundMode(pricing::RoundMode::p50);
    // At the nearest half pound, 61.20 becomes 61.00, as it is 0.20 away and 61.50 is 0.30 away.
    session().pickSellPrice(0, 61.2);
    EXPECT_EQ(proposed(), "\u00a361.00") << "a pick is rounded when it is made";
}

TEST_F(InvoiceReviewScreenTest, AnImportWithoutAFinanceInvoiceSaysSoAndOffersTheNewInvoiceSheet)
{
    purchasing::ConfirmCommitSection* confirm = screen->confirmCommit();
    // Three cases at 60 make 180.
    InvoiceLine gin = linked("Gin");
    gin.casePrice = 60;
    gin.caseQty = 3;
    // Counted in singles, so its price applies to each bottle: 4 at 21 make 84. Together with the
    // gin that is the 264.00 the new invoice sheet starts with.
    InvoiceLine rum = linked("Rum");
    rum.qtyIsSingles = true;
    rum.singlesQty = 4;
    rum.casePrice = 21;
    session().update([&](InvoiceImportState& s) {
        s.fileName = QStringLiteral("ward.csv");
        s.fileBytes = QByteArray("x");
        s.lines = {gin, rum};
        s.currentStep = 5;
    });
    purchasing::RecordInvoiceOffer* offer = confirm->recordOffer();
    ASSERT_TRUE(offer->isVisibleTo(confirm));
    EXPECT_TRUE(offer->note()->text().startsWith("No finance invoice will be made"));
    EXPECT_FALSE(confirm->financeRow()->isVisibleTo(confirm));
    offer->recordButton()->click();
    payables::FinanceInvoiceDetailScreen* sheet = nullptr;
    // The sheet opens after the click has returned, so it is searched for under the wizard's
    // window until it exists. The pointer is set inside the condition and used below.
    ASSERT_TRUE(processUntil([&] { return (sheet = screen->window()->findChild<payables::FinanceInvoiceDetailScreen*>()) != nullptr; }));
    EXPECT_EQ(sheet->supplierId(), "s1");
    EXPECT_EQ(sheet->amountField()->text(), "264.00") << "3 cases at 60 and 4 singles at 21";
    EXPECT_EQ(sheet->invoiceDateField()->date()->date(), now.date());
    sheet->window()->close();

    // Adds a number and a total read from the file. The total of 444 now takes the place of the
    // 264 added up from the lines.
    session().update([&](InvoiceImportState& s) {
        s.extraction = InvoiceExtractResult{};
        s.extraction->invoiceNumber = QStringLiteral("W-19");
        s.invoiceTotal = 444;
    });
    EXPECT_EQ(session().invoiceToRecord()->invoiceNumber, "W-19");
    EXPECT_EQ(session().invoiceToRecord()->amount, 444) << "the file's own total first";

    // A commit that changed stock and a price but has no finance invoice, so the offer to record
    // one is still needed afterwards.
    InvoiceCommitPlan record;
    record.deltas = {StockDelta{6, "item", "loc"}};
    record.priceChanges = {{"22.50", "20.00", "p1", "Gin", "v1"}};
    session().update([&](InvoiceImportState& s) {
        s.committed = true;
        s.commitRecord = record;
    });
    // There are two offers, one for the plan and one for the report, and the commit moves the user
    // from the first to the second.
    EXPECT_FALSE(offer->isVisibleTo(confirm));
    ASSERT_TRUE(confirm->recordOfferAfter()->isVisibleTo(confirm));
    EXPECT_TRUE(confirm->recordOfferAfter()->note()->text().startsWith("No finance invoice was made for this import"));
    EXPECT_EQ(confirm->rollbackArea()->noteLine()->text(), "Reverses all inventory adjustments and restores original prices.")
        << "no finance invoice to remove";

    record.done.createdProducts = {{"p9", "Mezcal"}};
    record.done.financeInvoiceId = QStringLiteral("inv-1");
    // This flag, not the id, decides whether a rollback removes the invoice. Both fields are set
    // here; below, the id stays while the flag is cleared.
    record.done.financeInvoiceCreated = true;
    EXPECT_EQ(InvoiceImportRollback::rollbackNote(record),
        "Reverses all inventory adjustments, restores original prices, deletes created draft products, and removes the "
        "finance invoice.");
    record.done.financeInvoiceCreated = false;
    EXPECT_EQ(InvoiceImportRollback::rollbackNote(record),
        "Reverses all inventory adjustments, restores original prices, and deletes created draft products.")
        << "an invoice that was there before stays";
    // The record now names an invoice that the import did not create. The offer goes away all the
    // same, since recording another would duplicate it.
    session().update([&](InvoiceImportState& s) { s.commitRecord = record; });
    EXPECT_FALSE(confirm->recordOfferAfter()->isVisibleTo(confirm)) << "the commit found its invoice";
}

TEST_F(InvoiceReviewScreenTest, ThePriceReviewFitsTheStepAndShowsALinesFlagWhole)
{
    // A long name, a unit size and a flagged cost change on one line make the product column
    // compete for width with the price columns.
    InvoiceLine line = linked("Moorland Single Malt Whisky 12 Year Old");
    line.referenceCaseCost = 9;
    line.proposedSellPrice = 58.62;
    line.currentSellPrice = 40;
    line.effectiveRrp = 35;
    line.costChangeFlagged = true;
    line.unitSize = QStringLiteral("70cl");
    session().update([&](InvoiceImportState& s) {
        s.lines = {line};
        // Puts the price review on show, because the check below needs a visible table with real
        // widths.
        s.currentStep = 2;
    });
    QTableView* table = screen->priceReview()->table();
    // Measured in the table's own font, so the check holds whatever font the machine running it
    // has.
    const int flag = table->fontMetrics().horizontalAdvance(QStringLiteral("\u2691 Large change \u2014 check"));
    // Column widths settle only after layout events, so they are polled. Both limits must hold
    // together: the columns fit the viewport without sideways scrolling, and the product column
    // still has room for the whole flag and 8 pixels more. Shrinking that column to make the table
    // fit would fail.
    EXPECT_TRUE(processUntil([&] {
        return table->isVisible() && table->horizontalHeader()->length() <= table->viewport()->width()
            && table->columnWidth(purchasing::PriceReviewModel::product) >= flag + 8;
    })) << table->horizontalHeader()->length() << " in " << table->viewport()->width() << ", product "
        << table->columnWidth(purchasing::PriceReviewModel::product) << " for a flag of " << flag;
}

} // namespace
