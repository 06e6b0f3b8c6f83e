/*
 * Drives an import session for the supplier "s1" on a provider container with a signed-in store: a
 * file is loaded, steps are walked, a draft is saved and the checks before a commit are run. No AI
 * is called; where a reading would arrive, the tests write it into the state with update() and
 * then call the session as the screen would. Results are read back from state(), or from the draft
 * store once its writes have landed. The session is built after the draft box is open and the user
 * is signed in, and is dropped before the container goes.
 */
#include "providers/purchasing/invoice_import_session.h"

#include "models/accounts/app_user.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "providers/accounts/staff_providers.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/core/signed_in_store.h"
#include "support/pdf_pages.h"
#include "support/wait.h"
#include "utils/export_service/xlsx_reader.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The same count gives an equal result each time, so the draft test can call this again to compare
// what was stored. The total stays at 120 whatever the count, which two lines of 60 add up to;
// with 0 the result is a reading that found no lines.
InvoiceExtractResult readingOf(int lines)
{
    InvoiceExtractResult result;
    result.totalGross = 120;
    for (int i = 0; i < lines; ++i)
        result.lines.append({QStringLiteral("Gin %1").arg(i), std::nullopt, 60, 1, {}, QStringLiteral("Cases"), 6, {}, {}});
    return result;
}

// Gives each test its own session for "s1". draftStored() and readPdf() carry the draft tests: one
// says whether a draft has reached the box, the other brings the session to a state in which a
// draft may be saved.
struct InvoiceImportSessionTest : test::SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The box has to be open before a test asks draftBox() for it, since that call does not
        // wait for anything.
        await(boxes.open(InvoiceImportDraft::kBox));
        signIn();
        session = std::make_unique<InvoiceImportSession>(*container, QStringLiteral("s1"));
    }
    void TearDown() override
    {
        // The session was built on *container and may still write a pending draft as it is
        // destroyed, so it goes before the base class takes its own parts down.
        session.reset();
        SignedInStore::TearDown();
    }
    platform::Box draftBox() { return boxes.box(InvoiceImportDraft::kBox); }
    // One draft per store and supplier: the key is the store's id, two colons and the supplier's
    // id.
    QString draftKey() const { return kStoreId + "::s1"; }
    bool draftStored()
    {
        // Waits for writes already under way before looking. Without this a check that no draft
        // exists could pass merely because the write had not landed yet.
        await(container->read(invoiceImportDraftStoreProvider)->written());
        return draftBox().contains(draftKey());
    }
    // The state after an AI reading of a loaded PDF.
    void readPdf(int lines)
    {
        // The file really is loaded, so the name, the bytes and the page texts are those of a PDF;
        // only the extraction and the lines are put in by hand.
        await(session->loadFile(QStringLiteral("invoice.pdf"), test::textPdf(QStringLiteral("Invoice INV-1 total 120.00"))));
        session->update([lines](InvoiceImportState& s) {
            s.extraction = readingOf(lines);
            // Round brackets pick the count-and-value constructor: 2 gives two equal lines named
            // "Gin". These names differ from "Gin 0" and "Gin 1" in the extraction, so the tests
            // can tell which of the two a result came from.
            s.lines = QList<InvoiceLine>(lines, InvoiceLine{.productName = QStringLiteral("Gin")});
        });
    }

    std::unique_ptr<InvoiceImportSession> session;
};

// Steps count from 0 to 5. The test goes through the four ways to move, which differ in what they
// allow: continueStep() needs lines, tapStep() goes only backwards, setStep() goes anywhere within
// the range, and back() stops at the first step.
TEST_F(InvoiceImportSessionTest, StepsMoveByTheRulesAndAreHeldToTheSixSteps)
{
    EXPECT_EQ(session->title(), "Import Invoice \u2014 ") << "a supplier not in the list";
    EXPECT_FALSE(session->state().canContinue());
    session->continueStep();
    EXPECT_EQ(session->state().currentStep, 0) << "no lines, no Continue";
    // One line with nothing but a name is enough for Continue, here twice in a row, from 0 to 2.
    session->update([](InvoiceImportState& s) { s.lines = {InvoiceLine{.productName = QStringLiteral("Gin")}}; });
    session->continueStep();
    session->continueStep();
    EXPECT_EQ(session->state().currentStep, 2);
    session->tapStep(4);
    EXPECT_EQ(session->state().currentStep, 2) << "a later header does nothing";
    session->tapStep(2);
    EXPECT_EQ(session->state().currentStep, 2);
    session->tapStep(1);
    EXPECT_EQ(session->state().currentStep, 1);
    // A number outside the range is brought to the nearest end, not refused: 9 becomes 5 and,
    // further down, -3 becomes 0. Unlike a tapped header, this call may also jump forward.
    session->setStep(9);
    EXPECT_EQ(session->state().currentStep, 5);
    session->continueStep();
    EXPECT_EQ(session->state().currentStep, 5) << "Continue on the last step does nothing";
    session->setStep(-3);
    EXPECT_EQ(session->state().currentStep, 0);
    session->back();
    EXPECT_EQ(session->state().currentStep, 0);
}

// Works on a bare state without a session, as the titles and markers are worked out from the
// state's fields at each call and nothing has to be refreshed after a change.
TEST_F(InvoiceImportSessionTest, StepHeadersNameTheirCountsAndMarkers)
{
    InvoiceImportState s;
    EXPECT_EQ(s.stepTitle(0), "File & Template");
    EXPECT_EQ(s.stepTitle(2), "Price Review \u2014 no changes");
    EXPECT_EQ(s.stepTitle(3), "Lines Needing Action \u2014 All matched");
    EXPECT_EQ(s.stepTitle(4), "Stock Receipt \u2014 no lines");
    EXPECT_FALSE(s.stepComplete(3)) << "all matched, but no lines yet";
    s.fileName = QStringLiteral("inv.csv");
    s.fileBytes = QByteArray("a,b");
    EXPECT_EQ(s.stepTitle(0), "File: inv.csv");

    SupplierProduct stocked;
    stocked.shopifyVariantId = QStringLiteral("v1");
    // Each of the three lines is there for one count. Gin costs 60 a case against a reference of
    // 50, so it is the one price change. Rum has no catalogue match, so it is the one needing
    // action. Gin and Vodka are matched to a variant and make the 2 lines of the receipt, of which
    // Vodka is the 1 to check.
    const InvoiceLine changed{
        .productName = QStringLiteral("Gin"), .casePrice = 60, .caseQty = 2, .catalogueMatch = stocked, .referenceCaseCost = 50};
    InvoiceLine unknown{.productName = QStringLiteral("Rum"), .caseQty = 1};
    InvoiceLine toCheck{.productName = QStringLiteral("Vodka"), .caseQty = 1, .catalogueMatch = stocked};
    toCheck.qtyNeedsReview = true;
    s.lines = {changed, unknown, toCheck};
    EXPECT_EQ(s.stepTitle(2), "Price Review \u2014 1 line");
    EXPECT_EQ(s.stepTitle(3), "Lines Needing Action \u2014 1 line");
    EXPECT_EQ(s.stepTitle(4), "Stock Receipt \u2014 2 lines \u00b7 1 to check");
    EXPECT_TRUE(s.stepComplete(0));
    EXPECT_FALSE(s.stepComplete(1));
    EXPECT_FALSE(s.stepComplete(3));
    // Rum is still unmatched, yet step 3 now counts as complete, because the current step has
    // moved past it.
    s.currentStep = 4;
    EXPECT_TRUE(s.stepComplete(3));
    EXPECT_TRUE(s.stepActive(4));
    EXPECT_FALSE(s.stepActive(5));
    EXPECT_FALSE(s.stepComplete(5));
    // No step comes after the last one, so being passed can't complete it; only the commit does.
    s.committed = true;
    EXPECT_TRUE(s.stepComplete(5));
}

// The ending of the name decides how the bytes are read, in capitals or not. The loads follow one
// another on one session, so each also shows what a load keeps or clears of the one before.
TEST_F(InvoiceImportSessionTest, AFileIsReadByItsKindAndAFailureIsSaidInWords)
{
    await(session->loadFile(QStringLiteral("Invoice.PDF"), test::textPdf(QStringLiteral("Invoice INV-1 total 120.00"))));
    EXPECT_TRUE(session->state().isPdf);
    ASSERT_TRUE(session->state().pdfPageTexts);
    EXPECT_TRUE(session->state().pdfPageTexts->first().contains("INV-1"));
    EXPECT_TRUE(session->state().previewRows.isEmpty());

    // A PDF that cannot be opened leaves what was loaded.
    await(session->loadFile(QStringLiteral("broken.pdf"), "not a pdf"));
    // The new name is not taken over either: name and contents still belong together after a
    // failure. The message is a fixed opening followed by the reader's own reason.
    EXPECT_EQ(session->state().fileName, "Invoice.PDF");
    EXPECT_EQ(session->state().intakeMessage, "Could not read the invoice: The PDF could not be read.");

    // A load that succeeds also clears the message of the failed one and the page texts of the
    // PDF. The line break at the end adds no third row.
    await(session->loadFile(QStringLiteral("rows"), "Gin,9\nRum,8\n"));
    EXPECT_FALSE(session->state().isPdf);
    EXPECT_FALSE(session->state().pdfPageTexts);
    EXPECT_EQ(session->state().previewRows.size(), 2) << "no extension reads as CSV";
    EXPECT_EQ(session->state().intakeMessage, std::nullopt);

    // Unlike the broken PDF, this file does replace the one before: its name and kind are set, but
    // it has no rows, and the message tells the user why.
    await(session->loadFile(QStringLiteral("old.xls"), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(64, '\0')));
    EXPECT_EQ(session->state().fileName, "old.xls");
    EXPECT_TRUE(session->state().isExcel);
    EXPECT_TRUE(session->state().previewRows.isEmpty());
    EXPECT_EQ(session->state().intakeMessage, kOldExcelFormatMessage);
}

TEST_F(InvoiceImportSessionTest, AnOutsideFileOverTwentyFiveMebibytesIsRefusedBeforeItIsRead)
{
    const QString path = dir.filePath("huge.pdf");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing contents: 25 × 1024 × 1024 + 1 = 26,214,401 bytes,
    // one more than the limit allows.
    ASSERT_TRUE(huge.resize(25 * 1024 * 1024 + 1));
    huge.close();
    await(session->loadFileAt(path));
    EXPECT_FALSE(session->state().fileLoaded());
    EXPECT_EQ(session->state().intakeMessage, "Could not read the invoice: The file is larger than 25 MB.");
    // The refusal has to end the loading state as well, or the screen would go on waiting for a
    // file that is not coming.
    EXPECT_FALSE(session->state().loading);

    const QString csv = dir.filePath("march.csv");
    QFile small(csv);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("Gin,9\n");
    small.close();
    // The refusal does not block the session: the next file loads as usual, under its bare file
    // name without the folder.
    await(session->loadFileAt(csv));
    EXPECT_EQ(session->state().fileName, "march.csv");
    EXPECT_EQ(session->state().previewRows, (QList<QStringList>{{"Gin", "9"}}));
}

TEST_F(InvoiceImportSessionTest, PastedRowsLoadAsACsvFileAndSwitchingModesForgetsTheFile)
{
    await(session->loadFile(QStringLiteral("invoice.pdf"), test::textPdf(QStringLiteral("Invoice"))));
    session->update([](InvoiceImportState& s) { s.lines = {InvoiceLine{.productName = QStringLiteral("Gin")}}; });
    // The switch drops the lines together with the file they came from, so lines of one source
    // can't be imported under another.
    session->setPasteMode(true);
    EXPECT_FALSE(session->state().fileLoaded());
    EXPECT_FALSE(session->state().fileName);
    EXPECT_FALSE(session->state().isPdf);
    EXPECT_TRUE(session->state().lines.isEmpty());

    // Tabs become commas and the blank line is dropped. "Rum, Dark" holds a comma itself, so it is
    // put in quotes; otherwise that row would be read as three cells instead of two.
    await(session->loadPastedText(QStringLiteral("Gin\t9.50\n\nRum, Dark\t8")));
    EXPECT_EQ(session->state().fileName, "pasted_text.csv");
    EXPECT_EQ(session->state().fileBytes, QByteArray("Gin,9.50\n\"Rum, Dark\",8"));
    EXPECT_EQ(session->state().previewRows.size(), 2);
    await(session->loadPastedText(QStringLiteral("  ")));
    EXPECT_EQ(session->state().fileName, "pasted_text.csv") << "blank text changes nothing";

    session->setPasteMode(false);
    EXPECT_FALSE(session->state().fileLoaded());
    EXPECT_TRUE(session->state().previewRows.isEmpty());
}

TEST_F(InvoiceImportSessionTest, TheSavedHintFillsTheFieldOnceAndNeverOverTypedText)
{
    SupplierParsingTemplate hint;
    hint.supplierId = QStringLiteral("s1");
    hint.templateType = QStringLiteral("financialInvoice");
    hint.llmHint = QStringLiteral("Prices are per case");
    // The session was built in SetUp, before this template existed, so it has to follow the
    // provider and not just read it once at the start.
    container->notifier(parsingTemplatesProvider).save(hint);
    EXPECT_EQ(session->state().hint, "Prices are per case") << "a template that arrives later still fills it";
    EXPECT_TRUE(session->state().hintPrefilled);

    session->update([](InvoiceImportState& s) { s.hint = QStringLiteral("Typed"); });
    await(session->loadFile(QStringLiteral("invoice.pdf"), test::textPdf(QStringLiteral("Invoice"))));
    EXPECT_EQ(session->state().hint, "Typed");

    // A second session on the same container finds the template already there and starts with it;
    // the text typed in the first session is not carried over.
    InvoiceImportSession other(*container, QStringLiteral("s1"));
    EXPECT_EQ(other.state().hint, "Prices are per case");
}

TEST_F(InvoiceImportSessionTest, OnlyAnAiReadingWithLinesLeavesADraft)
{
    await(session->loadFile(QStringLiteral("rows.csv"), "Gin,9\n"));
    session->update([](InvoiceImportState& s) { s.lines = {InvoiceLine{.productName = QStringLiteral("Gin")}}; });
    // Moving to a step is what saves a draft, so every step is visited to show that none of them
    // does so for a CSV.
    for (int step = 1; step <= 5; ++step)
        session->setStep(step);
    EXPECT_FALSE(draftStored()) << "a CSV import leaves none";

    readPdf(0);
    session->setStep(1);
    EXPECT_FALSE(draftStored()) << "a reading without lines";

    // Chosen before the save, because the draft takes the user's name at that moment; it keeps
    // "Ada", not the id.
    container->notifier(currentAppUserProvider).select(AppUser{"u-7", "Ada"});
    readPdf(2);
    // Three edits that the draft must carry. The hint is stored without its outer spaces. Only the
    // second line is changed, so only it gets a review, under a key made from its index 1 and its
    // name in lower case.
    session->update([](InvoiceImportState& s) {
        s.hint = QStringLiteral("  per case ");
        s.lines[1].overrideQty = 3;
        s.packOverrides = {{1, 12}};
    });
    session->setStep(2);
    // Stops the test if there is no draft, since the next line dereferences the loaded value
    // without a check.
    ASSERT_TRUE(draftStored());
    const StoredInvoiceDraft stored = *await(container->read(invoiceImportDraftStoreProvider)->load("s1", kStoreId));
    EXPECT_EQ(stored.draft.currentStep, 2);
    EXPECT_EQ(stored.draft.fileName, "invoice.pdf");
    EXPECT_EQ(stored.draft.hint, "per case");
    EXPECT_EQ(stored.draft.savedBy, "Ada");
    EXPECT_EQ(stored.draft.savedAt, "2025-06-02T10:00:00.000");
    EXPECT_EQ(stored.draft.extraction, readingOf(2));
    EXPECT_EQ(stored.draft.lineReviews.keys(), QStringList{"1||gin"});
    EXPECT_EQ(stored.draft.packOverrides.value(1), 12);
    EXPECT_EQ(stored.pdf, session->state().fileBytes);

    // The step moves on to 4 but the stored draft stays at 2, so a finished import can't come back
    // as one to resume.
    session->update([](InvoiceImportState& s) { s.committed = true; });
    session->setStep(4);
    EXPECT_EQ(await(container->read(invoiceImportDraftStoreProvider)->load("s1", kStoreId))->draft.currentStep, 2)
        << "nothing is saved once committed";
}

TEST_F(InvoiceImportSessionTest, ADebouncedSaveWaitsForTheLastEditAndIsWrittenWhenTheScreenCloses)
{
    readPdf(1);
    // Two calls in a row leave one save pending, and nothing is in the box until its delay has run
    // out.
    session->saveDraftSoon();
    session->saveDraftSoon();
    EXPECT_TRUE(session->draftSavePending());
    EXPECT_FALSE(draftStored());
    ASSERT_TRUE(processUntil([&] { return !session->draftSavePending(); }));
    EXPECT_TRUE(draftStored());

    // Removes the first draft, so that the one found at the end can only come from the save made
    // on closing.
    container->read(invoiceImportDraftStoreProvider)->clear("s1", kStoreId);
    EXPECT_FALSE(draftStored());
    session->saveDraftSoon();
    // Destroying the session writes the pending draft at once instead of dropping it. The draft
    // store belongs to the container, which lives on, so draftStored() can still wait for that
    // write. TearDown then resets an empty pointer, which does nothing.
    session.reset();
    EXPECT_TRUE(draftStored());
}

} // namespace

TEST_F(InvoiceImportSessionTest, CommitChecksComeFirstAndWriteNothing)
{
    QStringList shown;
    // The captures of a lambda coroutine live in the lambda, not in the coroutine's frame, so the
    // callback is kept in a variable that outlasts both commits.
    InvoiceImportSession::Notice notice = [&shown](QString title, QString text) -> QCoro::Task<> {
        shown << title + u'|' + text;
        co_return;
    };
    InvoiceImportSession::Confirm confirm = [](QString) -> QCoro::Task<bool> { co_return false; };
    await(container->notifier(suppliersProvider).listed());
    Supplier speyside;
    speyside.id = QStringLiteral("s1");
    speyside.name = QStringLiteral("Speyside");
    await(container->notifier(suppliersProvider).add(speyside));

    SupplierProduct row;
    row.shopifyVariantId = QStringLiteral("v1");
    // Both lines receive stock for variant v1 and the first also has an unclear quantity, so two
    // checks fail at once and the test can see which comes first.
    InvoiceLine unclear{.productName = QStringLiteral("Gin"), .catalogueMatch = row};
    unclear.qtyNeedsReview = true;
    unclear.receiveStock = true;
    InvoiceLine twin = unclear;
    twin.qtyNeedsReview = false;
    session->update([&](InvoiceImportState& s) {
        s.lines = {unclear, twin};
        s.currentStep = 5;
    });
    await(session->commitChanges(notice, confirm));
    ASSERT_EQ(shown.size(), 1) << "only the quantities dialog, though two lines receive one variant";
    EXPECT_TRUE(shown[0].startsWith("Confirm quantities first|1 line still need"));
    EXPECT_EQ(session->state().currentStep, 4);

    // Typing a quantity settles the unclear line, so the second attempt gets past that check and
    // stops at the shared variant. Each refusal leads to the step where it can be put right: 4 for
    // quantities, 2 for lines on the same product.
    session->update([](InvoiceImportState& s) { s.lines[0].overrideQty = 2; });
    await(session->commitChanges(notice, confirm));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("Two lines point at the same product|1 product has"));
    EXPECT_EQ(session->state().currentStep, 2);

    // Being stopped by a check is not a failed commit: no error is set, and the session is free to
    // try again.
    EXPECT_FALSE(session->state().committing);
    EXPECT_FALSE(session->state().committed);
    EXPECT_FALSE(session->state().commitError);
}

TEST_F(InvoiceImportSessionTest, APackCorrectionIsKeptForTheDraftAndSeedsTheStockAfresh)
{
    SupplierProduct row;
    row.shopifyVariantId = QStringLiteral("v1");
    row.packSize = 6;
    // The figures agree before the correction: 120 a case over 6 bottles is 20, the same as the
    // reference, so there is no cost to update.
    InvoiceLine cases{.productName = QStringLiteral("Gin"), .casePrice = 120, .caseQty = 1, .unitOfIssue = QStringLiteral("Cases"),
        .catalogueMatch = row, .invoicePerBottleCost = 20, .referencePerBottleCost = 20};
    session->update([&](InvoiceImportState& s) {
        s.lines = {cases};
        s.allocationsInitialised = true;
    });
    // With 12 bottles in the case the cost is 120 / 12 = 10, which differs from the reference of
    // 20 and so marks the cost price for updating. Stock already allocated was worked out with the
    // old pack, so the flag is cleared to have it done again.
    session->correctPackSize(0, 12);
    EXPECT_EQ(session->state().packOverrides.value(0), 12);
    EXPECT_EQ(session->state().lines[0].effectivePerBottleCost(), 10.0);
    EXPECT_TRUE(session->state().lines[0].updateCostPrice);
    EXPECT_FALSE(session->state().allocationsInitialised);
    // No value takes the correction back: the entry is removed, not stored as an empty one.
    session->correctPackSize(0, std::nullopt);
    EXPECT_FALSE(session->state().packOverrides.contains(0));
}
