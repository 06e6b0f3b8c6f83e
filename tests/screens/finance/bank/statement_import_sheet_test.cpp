// The statement import sheet on the banks' own exports, from the file to the stored
// statement and ledger, with the store refusing writes and files that cannot be read.
#include "providers/operation_journal.h"
#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/statement_import_banner.h"
#include "screens/finance/bank/statement_import_sheet.h"
#include "screens/finance/bank/statement_mapping_body.h"
#include "screens/finance/invoices/invoice_sheet_fixture.h"
#include "support/bank_statement_files.h"
#include "widgets/busy_button.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using payables::ImportPhase;
using payables::StatementImportSheet;
using test::await;
using test::processUntil;

namespace {

// Drives the import sheet from a file on disk to the stored statement and ledger, and compares
// what the sheet shows with what the store holds. The helpers build on one another: a file is
// written, a sheet is opened on it and loaded, the mapping is finished where there is one, and the
// import is pressed and waited for. Tests share the container, window and store of the base
// fixture, so a second sheet in the same test sees the settings and records left by the first.
// Loading must finish before the mapping or the preview is touched, because the phase decides
// which of them can be used.
class StatementImportSheetTest : public test::InvoiceSheetFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the boxes used next belong to it, and the journal's
        // box is opened before the device starts. The pauses are cut to 20 and 40 ms so that the
        // tests need not sit out the provider's own.
        InvoiceSheetFixture::SetUp();
        await(boxes.open(OperationJournal::kBox));
        startDevice({state::overrideWithValue(lostAnswerPausesProvider,
            LostAnswerPauses{{std::chrono::milliseconds(20), std::chrono::milliseconds(40)}})});
    }
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        // The local QFile closes when the method returns, which flushes the bytes before a sheet
        // opens the path. Writing to a name already used replaces that file's content.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    std::unique_ptr<StatementImportSheet> opened(const QString& name, const QByteArray& bytes)
    {
        // The caller owns the sheet although the window is its parent, so it has to be released
        // before the window goes. After the load it may stand in mapping, in preview, or still in
        // loading with an error, so callers check the phase themselves.
        auto sheet = std::make_unique<StatementImportSheet>(*container, fileOf(name, bytes), &window);
        sheet->show();
        await(sheet->load());
        return sheet;
    }
    std::unique_ptr<StatementImportSheet> previewOf(const QString& name, const QByteArray& bytes)
    {
        auto sheet = opened(name, bytes);
        // An OFX file is already in preview here and has no mapping to finish.
        if (sheet->phase() == ImportPhase::mapping)
            await(sheet->finishMapping());
        // An ASSERT cannot be used in a method that returns a value, so a wrong phase is recorded
        // with the messages on screen and the sheet is still returned.
        EXPECT_EQ(sheet->phase(), ImportPhase::preview) << messages().join(" / ").toStdString();
        return sheet;
    }
    void configure(std::optional<QString> sortCode, std::optional<QString> accountNumber)
    {
        // Starts from the current settings and replaces just the two numbers, so a column mapping
        // saved earlier survives. Passing nullopt clears a number.
        BankAccountConfig config = container->read(bankAccountConfigProvider);
        config.sortCode = std::move(sortCode);
        config.accountNumber = std::move(accountNumber);
        await(container->notifier(bankAccountConfigProvider).save(config));
    }
    static payables::FieldDropdown* dropdown(const StatementImportSheet& sheet, const QString& label)
    {
        return sheet.mappingBody()->dropdown(label);
    }
    // The open question's box, once it is shown.
    QMessageBox* question()
    {
        // Boxes answered earlier may still be children of the window, so only a visible one
        // counts. The result is null when none appears before the wait runs out.
        QMessageBox* box = nullptr;
        processUntil([&] {
            for (QMessageBox* shown : window.findChildren<QMessageBox*>()) {
                if (shown->isVisible())
                    box = shown;
            }
            return box != nullptr;
        });
        return box;
    }
    static void answer(QMessageBox* box, const QString& button)
    {
        // The box must not be null. The method returns straight after the click, so the button
        // list is not walked further once the box may be closing, and a missing button is reported
        // as a failure.
        for (QAbstractButton* shown : box->buttons()) {
            if (shown->text() == button) {
                shown->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString();
    }
    // Presses Import and waits for the sheet to close or fall back to the preview,
    // answering the question about a file imported before when one is given.
    void importFrom(StatementImportSheet& sheet, std::optional<QString> answerImportedBefore = std::nullopt)
    {
        QPointer<StatementImportSheet> shown(&sheet);
        sheet.actionButton()->click();
        if (answerImportedBefore) {
            // The pointer turns null if the box is deleted on closing, and the wait after "Cancel"
            // accepts that as closed.
            QPointer<QMessageBox> box = question();
            ASSERT_TRUE(box);
            // Copied before the answer, since the box may be gone by the time a test compares the
            // text.
            importedBeforeText = box->text();
            answer(box, *answerImportedBefore);
            // After "Cancel" no import runs and the sheet stays in preview, so there is nothing
            // further to wait for.
            if (*answerImportedBefore == "Cancel") {
                EXPECT_TRUE(processUntil([&] { return !box || !box->isVisible(); }));
                return;
            }
            // The sheet is still in preview just after the answer. Waiting for it to leave that
            // phase keeps the next wait from taking the old preview for the end of the import.
            EXPECT_TRUE(processUntil([&] { return !shown->isVisible() || shown->phase() != ImportPhase::preview; }));
        }
        // Ends on success, when the sheet hides, or on failure, when it is back in preview. The
        // phase alone is not enough, because the sheet was in preview when the button was pressed,
        // so the button must have stopped being busy too.
        EXPECT_TRUE(processUntil(
            [&] { return !shown->isVisible() || (shown->phase() == ImportPhase::preview && !shown->actionButton()->isBusy()); },
            20000));
    }
    QStringList messages()
    {
        QStringList texts;
        // The search goes through all descendants of the window, so it finds messages inside an
        // open sheet as well as those left in the window after the sheet has closed.
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            for (const char* start : {"Import failed", "No valid", "Parse error", "transactions imported"}) {
                if (label->text().contains(QLatin1String(start)))
                    texts.append(label->text());
            }
        }
        return texts;
    }
    QList<platform::DocumentSnapshot> documents(const QString& relative)
    {
        return await(store->get(platform::Query(collection(relative)))).documents;
    }

    // GoogleTest builds a new fixture object for each test, so files of the same name in two tests
    // never meet.
    QTemporaryDir dir;
    // Set by importFrom when it is given an answer, and kept until the next question replaces it.
    QString importedBeforeText;
};

TEST_F(StatementImportSheetTest, ALloydsFileIsMappedCheckedPreviewedStoredAndImportedAgainOnlyWhenAsked)
{
    configure("30 94 57", std::nullopt);
    const QByteArray bytes = test::lloydsStatementFile(45);
    auto sheet = opened("lloyds.csv", bytes);
    ASSERT_EQ(sheet->phase(), ImportPhase::mapping);
    EXPECT_EQ(sheet->title(), "Map Columns");
    EXPECT_EQ(sheet->actionButton()->text(), "Continue →");
    EXPECT_TRUE(sheet->actionButton()->isEnabled());
    const payables::StatementMappingBody& body = *sheet->mappingBody();
    EXPECT_EQ(body.countsText()->text(), "8 columns  •  45 rows detected");
    EXPECT_TRUE(body.separateChip()->isChecked());
    EXPECT_EQ(dropdown(*sheet, "Debit amount")->chosen(), "Debit Amount");
    EXPECT_EQ(dropdown(*sheet, "Credit amount")->chosen(), "Credit Amount");
    // isVisibleTo asks whether the field would show if the sheet did, so the result depends on the
    // chosen mode and not on the state of the window.
    EXPECT_FALSE(dropdown(*sheet, "Amount *")->isVisibleTo(sheet.get()));
    // The sort code, written "'30-94-57" in the file, matches the one configured with
    // blanks; the account number is not configured.
    dropdown(*sheet, "Sort code")->choose("Sort Code");
    dropdown(*sheet, "Account number")->choose("Account Number");
    EXPECT_EQ(body.sortCodeRow()->text(), "30-94-57 matches configured");
    EXPECT_EQ(body.sortCodeRow()->tone(), "match");
    EXPECT_EQ(body.accountNumberRow()->text(), "Detected: 12345678");
    // One configured number is enough to hide the note: the sort code is set here and the account
    // number is not.
    EXPECT_FALSE(body.setUpNote()->isVisibleTo(sheet.get()));
    // A change of the settings redraws the checks.
    configure("11-22-33", "12345678");
    EXPECT_EQ(body.sortCodeRow()->text(), "Detected 30-94-57 — configured 11-22-33");
    EXPECT_EQ(body.sortCodeRow()->tone(), "mismatch");
    EXPECT_EQ(body.accountNumberRow()->text(), "12345678 matches configured");
    configure("30 94 57", std::nullopt);
    const QTableWidget* table = sheet->mappingBody()->findChild<payables::CsvPreviewTable*>()->table();
    // The table is a sample of 3 of the 45 rows but has all 8 columns. Its cells hold the file's
    // own text, so the date is still in the file's notation.
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 8);
    EXPECT_EQ(table->item(0, 0)->text(), "30/04/2025");

    await(sheet->finishMapping());
    ASSERT_EQ(sheet->phase(), ImportPhase::preview);
    EXPECT_EQ(sheet->title(), "Preview Import");
    EXPECT_EQ(sheet->leadingButton()->toolTip(), "Back to column mapping");
    const payables::StatementPreviewBody& preview = *sheet->previewBody();
    EXPECT_EQ(preview.summary()->text(), "45 transactions  •  Format: CSV\n1 Apr 2025 → 30 Apr 2025");
    EXPECT_TRUE(preview.closingBalance()->text().startsWith("Closing balance: £"));
    // The preview draws at most 20 rows and counts the rest: 45 - 20 = 25.
    EXPECT_EQ(preview.rows().size(), 20);
    EXPECT_EQ(preview.moreLine()->text(), "… and 25 more");
    // Newest first, as the file has them.
    EXPECT_EQ(preview.rows().first()->detail(), "30 Apr 2025  •  FPI");
    EXPECT_FALSE(preview.skippedNote()->isVisibleTo(sheet.get()));

    // Back to the mapping keeps the columns chosen.
    sheet->leadingButton()->click();
    EXPECT_EQ(sheet->phase(), ImportPhase::mapping);
    EXPECT_EQ(dropdown(*sheet, "Sort code")->chosen(), "Sort Code");
    await(sheet->finishMapping());
    // No answer is passed because a file not imported before must raise no question. If one
    // appeared, the wait would run out and fail the test.
    importFrom(*sheet);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(messages().contains("45 transactions imported. 45 new, 0 already in the ledger.")) << messages().join(" / ").toStdString();

    // Only the bytes go into the id, not the file name, so the copy under another name further
    // down leads to the same statement.
    const QString statementId = statementIdOfFile(bytes);
    const BankStatement stored = BankStatement::fromMap(document("bank_statements/" + statementId));
    EXPECT_EQ(stored.transactionCount, 45);
    EXPECT_EQ(stored.fileFormat, BankFileFormat::csv);
    EXPECT_EQ(stored.startDate.date(), QDate(2025, 4, 1));
    EXPECT_EQ(stored.endDate.date(), QDate(2025, 4, 30));
    EXPECT_TRUE(stored.openingBalance.has_value());
    EXPECT_EQ(documents("bank_statements/" + statementId + "/transactions").size(), 45);
    EXPECT_EQ(documents("bank_ledger").size(), 45);
    // The import itself saved the mapping. It holds the separate debit and credit mode with no
    // single amount column, and the stored settings document must agree with the provider.
    const CsvColumnMapping saved = *container->read(bankAccountConfigProvider).savedMapping;
    EXPECT_TRUE(saved.useSeparateDebCred);
    EXPECT_FALSE(saved.amountColumn);
    EXPECT_EQ(saved.sortCodeColumn, "Sort Code");
    EXPECT_EQ(BankAccountConfig::fromMap(document("config/bank_account")).savedMapping, saved);

    // The same file again: asked first; "Cancel" leaves it, "Import again" writes the same
    // records again.
    auto again = previewOf("lloyds copy.csv", bytes);
    importFrom(*again, "Cancel");
    EXPECT_TRUE(again->isVisible());
    // The date is that of the first import, read from the stored statement before the second one
    // runs.
    EXPECT_EQ(importedBeforeText, "This file was imported on " + payables::statementDayText(stored.importDate) + ".");
    importFrom(*again, "Import again");
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(messages().contains("45 transactions imported. 0 new, 45 already in the ledger."));
    // The second import lands on the same records, so the counts stay at 1, 45 and 45 instead of
    // doubling.
    EXPECT_EQ(documents("bank_statements").size(), 1);
    EXPECT_EQ(documents("bank_statements/" + statementId + "/transactions").size(), 45);
    EXPECT_EQ(documents("bank_ledger").size(), 45);
}

TEST_F(StatementImportSheetTest, EachBanksExportReadsWithItsMode)
{
    {
        SCOPED_TRACE("NatWest, one amount column, nothing configured");
        auto sheet = opened("natwest.csv", test::kNatWestStatementFile);
        ASSERT_EQ(sheet->phase(), ImportPhase::mapping);
        EXPECT_TRUE(sheet->mappingBody()->singleChip()->isChecked());
        EXPECT_EQ(dropdown(*sheet, "Amount *")->chosen(), "Value");
        dropdown(*sheet, "Account number")->choose("Account Number");
        // Choosing a column of names as the sort code is accepted. With nothing configured to
        // compare against, the cell is simply shown as detected.
        dropdown(*sheet, "Sort code")->choose("Account Name");
        EXPECT_EQ(sheet->mappingBody()->accountNumberRow()->text(), "Detected: '123456-12345678");
        EXPECT_EQ(sheet->mappingBody()->sortCodeRow()->text(), "Detected: KESTREL SPIRITS LTD");
        // Neither number is configured in this test, which is the case where the note appears.
        EXPECT_TRUE(sheet->mappingBody()->setUpNote()->isVisibleTo(sheet.get()));
        await(sheet->finishMapping());
        ASSERT_EQ(sheet->phase(), ImportPhase::preview);
        EXPECT_EQ(sheet->preview()->lines.size(), 2);
        // Money in carries a plus and money out has no sign, so £45.99 left the account and
        // +£1500.00 came in.
        EXPECT_EQ(sheet->previewBody()->rows()[1]->amount(), "£45.99");
        EXPECT_EQ(sheet->previewBody()->rows()[0]->amount(), "+£1500.00");
    }
    {
        SCOPED_TRACE("Monzo, money out and in apart");
        auto sheet = opened("monzo.csv", test::kMonzoStatementFile);
        ASSERT_EQ(sheet->phase(), ImportPhase::mapping);
        EXPECT_TRUE(sheet->mappingBody()->separateChip()->isChecked());
        await(sheet->finishMapping());
        ASSERT_EQ(sheet->phase(), ImportPhase::preview);
        EXPECT_EQ(sheet->preview()->lines.size(), 2);
        EXPECT_EQ(sheet->previewBody()->rows()[0]->description(), "PRET A MANGER LONDON");
    }
}

TEST_F(StatementImportSheetTest, AStarlingFileMappedByHandIsRememberedForTheNextFile)
{
    auto sheet = opened("starling.csv", test::kStarlingStatementFile);
    ASSERT_EQ(sheet->phase(), ImportPhase::mapping);
    // No header of this file is recognised as the amount, so the field starts empty and the sheet
    // cannot continue until a column is chosen.
    EXPECT_FALSE(dropdown(*sheet, "Amount *")->chosen());
    EXPECT_FALSE(sheet->actionButton()->isEnabled());
    // Separate mode with only a credit column is enough; a debit chosen there is not
    // remembered once the single amount is chosen.
    sheet->mappingBody()->separateChip()->click();
    dropdown(*sheet, "Debit amount")->choose("Balance (GBP)");
    EXPECT_TRUE(sheet->actionButton()->isEnabled());
    dropdown(*sheet, "Debit amount")->choose(std::nullopt);
    EXPECT_FALSE(sheet->actionButton()->isEnabled());
    dropdown(*sheet, "Credit amount")->choose("Amount (GBP)");
    EXPECT_TRUE(sheet->actionButton()->isEnabled());
    // The debit column is filled again so that there is something to drop when the mode changes.
    // The button then goes dead, because columns chosen for separate mode do not count as the
    // single amount.
    dropdown(*sheet, "Debit amount")->choose("Balance (GBP)");
    sheet->mappingBody()->singleChip()->click();
    EXPECT_FALSE(sheet->actionButton()->isEnabled());
    dropdown(*sheet, "Amount *")->choose("Amount (GBP)");
    dropdown(*sheet, "Balance")->choose("Balance (GBP)");
    EXPECT_TRUE(sheet->actionButton()->isEnabled());
    // The dropdown offers "— Not mapped —" and then every header in file order.
    const QComboBox* choice = dropdown(*sheet, "Reference / Type")->choice();
    // Nine entries are the "not mapped" one plus 8 headers, so index 3 is the third header of the
    // file.
    ASSERT_EQ(choice->count(), 9);
    EXPECT_EQ(choice->itemText(0), "— Not mapped —");
    EXPECT_EQ(choice->itemText(3), "Reference");
    await(sheet->finishMapping());
    ASSERT_EQ(sheet->phase(), ImportPhase::preview);
    importFrom(*sheet);
    EXPECT_FALSE(sheet->isVisible());
    const CsvColumnMapping saved = *container->read(bankAccountConfigProvider).savedMapping;
    EXPECT_EQ(saved.amountColumn, "Amount (GBP)");
    // The debit and credit columns picked earlier must not be saved, since the import ran in
    // single mode.
    EXPECT_FALSE(saved.debitColumn || saved.creditColumn || saved.useSeparateDebCred);

    QByteArray next = test::kStarlingStatementFile;
    // Another year gives other bytes and so another statement, while the columns stay the same.
    // The amount that was empty for the first file is now filled from the saved mapping.
    next.replace("2024", "2025");
    auto nextSheet = opened("starling april.csv", next);
    ASSERT_EQ(nextSheet->phase(), ImportPhase::mapping);
    EXPECT_EQ(dropdown(*nextSheet, "Amount *")->chosen(), "Amount (GBP)");
    EXPECT_EQ(dropdown(*nextSheet, "Balance")->chosen(), "Balance (GBP)");
    EXPECT_TRUE(nextSheet->actionButton()->isEnabled());
}

TEST_F(StatementImportSheetTest, OfxAndQuickenFilesGoStraightToThePreviewAndLeaveTheMappingAlone)
{
    CsvColumnMapping mapping;
    mapping.dateColumn = "Date";
    mapping.descriptionColumn = "Details";
    mapping.amountColumn = "Amount";
    // A mapping is saved beforehand so that the end of the test can show that an OFX import
    // neither clears nor replaces it.
    await(container->notifier(bankAccountConfigProvider).save(container->read(bankAccountConfigProvider).withMapping(mapping)));
    const struct {
        const char* name;
        QByteArray bytes;
        BankFileFormat format;
    } rows[] = {
        {"march.OFX", test::kOfxStatementFile, BankFileFormat::ofx},
        {"march.qfx", test::qfxStatementFile(), BankFileFormat::ofx},
        {"march.txt", test::kMonzoStatementFile, BankFileFormat::csv},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sheet = opened(row.name, row.bytes);
        // OFX needs no choice of columns and skips the mapping, while the .txt file is handled as
        // CSV and stops there. These sheets are dropped without importing, so they store nothing.
        EXPECT_EQ(sheet->phase(), row.format == BankFileFormat::ofx ? ImportPhase::preview : ImportPhase::mapping);
    }
    auto sheet = opened("march.qfx", test::qfxStatementFile());
    const payables::StatementPreviewBody& preview = *sheet->previewBody();
    EXPECT_EQ(preview.summary()->text(), "3 transactions  •  Format: OFX\n5 Mar 2024 → 8 Mar 2024");
    EXPECT_EQ(preview.closingBalance()->text(), "Closing balance: £934.20");
    // Skipped rows are left out of the count of 3 and named by their line in the file, so that the
    // user can look them up.
    EXPECT_EQ(preview.skippedNote()->text(), "2 rows skipped (date or amount unreadable): lines 25, 27");
    EXPECT_EQ(preview.rows()[1]->description(), "M&S BANK <REFUND>");
    importFrom(*sheet);
    EXPECT_FALSE(sheet->isVisible());
    const BankStatement stored = BankStatement::fromMap(document("bank_statements/" + statementIdOfFile(test::qfxStatementFile())));
    EXPECT_EQ(stored.fileFormat, BankFileFormat::ofx);
    // The opening balance stays unset rather than becoming zero, although the closing balance is
    // known.
    EXPECT_FALSE(stored.openingBalance);
    EXPECT_EQ(stored.closingBalance, 934.2);
    EXPECT_EQ(container->read(bankAccountConfigProvider).savedMapping, mapping);
}

TEST_F(StatementImportSheetTest, ARefusedLedgerWriteFallsBackToThePreviewAndImportAgainStoresEachLineOnce)
{
    const QByteArray bytes = test::lloydsStatementFile(12);
    auto sheet = previewOf("lloyds.csv", bytes);
    // Nothing lifts the refusal later, yet the second import must succeed, so it has to be used up
    // by the first attempt.
    refusing->refuse("bank_ledger");
    importFrom(*sheet);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->phase(), ImportPhase::preview);
    EXPECT_TRUE(messages().contains("Import failed: " + test::RefusingStore::kRefused)) << messages().join(" / ").toStdString();
    EXPECT_TRUE(documents("bank_ledger").isEmpty());
    // Finishing the import asks nothing.
    importFrom(*sheet);
    EXPECT_FALSE(sheet->isVisible());
    // All 12 count as new on the second attempt, because the refused one left no entry in the
    // ledger.
    EXPECT_TRUE(messages().contains("12 transactions imported. 12 new, 0 already in the ledger.")) << messages().join(" / ").toStdString();
    EXPECT_EQ(documents("bank_statements").size(), 1);
    EXPECT_EQ(documents("bank_statements/" + statementIdOfFile(bytes) + "/transactions").size(), 12);
    // Twelve and not 24: going through the import twice must not store a line twice.
    EXPECT_EQ(documents("bank_ledger").size(), 12);
}

TEST_F(StatementImportSheetTest, FilesThatCannotBeReadSayWhyAndCloseAtOnce)
{
    QFile big(dir.filePath("big.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing makes a file of 30 MiB, which is 31457280 bytes, without building that content in
    // memory.
    ASSERT_TRUE(big.resize(qint64(30) * 1024 * 1024));
    big.close();
    // The files are written while this table is built, except the last, whose path is never
    // created. The binary sample gives its length of 16 because it contains zero bytes, at which a
    // plain C string would end.
    const struct {
        const char* name;
        QString file;
        QString error;
    } rows[] = {
        {"too large", big.fileName(), "Error reading file: The file is too large to read."},
        {"binary", fileOf("photo.csv", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16)), "Error reading file: it is not a text file."},
        {"a header alone", fileOf("header.csv", "Date,Description,Amount\r\n"), "File appears empty or contains no data rows."},
        {"an OFX file without a usable block", fileOf("empty.ofx", "<OFX></OFX>"), "No transactions found in the OFX file."},
        {"gone", dir.filePath("gone.csv"), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sheet = std::make_unique<StatementImportSheet>(*container, row.file, &window);
        sheet->show();
        await(sheet->load());
        // A file that cannot be read leaves the sheet in loading with the error set, so neither a
        // mapping nor a preview is reached.
        EXPECT_EQ(sheet->phase(), ImportPhase::loading);
        ASSERT_TRUE(sheet->error());
        // An empty entry means that the exact wording is not fixed, and only the start of the
        // message is checked.
        if (!row.error.isEmpty())
            EXPECT_EQ(*sheet->error(), row.error);
        else
            EXPECT_TRUE(sheet->error()->startsWith("Error reading file: "));
        EXPECT_FALSE(sheet->actionButton()->isVisibleTo(sheet.get()));
        // With nothing mapped or parsed to lose, the sheet closes without the question asked in
        // the later phases.
        sheet->leadingButton()->click();
        EXPECT_TRUE(processUntil([&] { return !sheet->isVisible(); }));
    }
    // A Windows export's "£" and a description over two lines read.
    auto sheet = previewOf("windows.csv", "Date,Description,Amount\r\n05/03/2024,\"REFUND \xA3" "5\r\nNOTE\",5.00\r\n"
                                          "06/03/2024,<b>BOLD</b>,0\r\n");
    // The literal above is broken after \xA3 because the 5 would otherwise be read as part of the
    // hex escape. That byte alone is not valid UTF-8, so the "£" shows that a single-byte encoding
    // was accepted.
    ASSERT_EQ(sheet->preview()->lines.size(), 2);
    EXPECT_EQ(sheet->preview()->lines[0].description, QString::fromUtf8("REFUND £5\nNOTE"));
    // Text from the file is shown as it is; an amount of zero is money in.
    const payables::StatementPreviewRow& zero = *sheet->previewBody()->rows()[1];
    EXPECT_EQ(zero.description(), "<b>BOLD</b>");
    EXPECT_EQ(zero.amount(), "+£0.00");
    EXPECT_EQ(zero.arrow(), "arrow_downward");
    EXPECT_EQ(zero.amountColour(), "#1b5e20");
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        EXPECT_NE(label->textFormat(), Qt::RichText) << label->text().toStdString();
}

TEST_F(StatementImportSheetTest, ContinueWithoutAReadableLineStaysAndTheLinesLeftOutAreNamed)
{
    auto sheet = opened("s.csv", "Date,Description,Amount\n05/03/2024,A,x\n06/03/2024,B,y\n");
    ASSERT_EQ(sheet->phase(), ImportPhase::mapping);
    // Both amounts, x and y, are unreadable. With no line left to preview the sheet stays in
    // mapping, where the columns can be changed.
    await(sheet->finishMapping());
    EXPECT_EQ(sheet->phase(), ImportPhase::mapping);
    EXPECT_TRUE(messages().contains("No valid transactions found. Check the column selections."));

    // Rows left out are named by their lines in the file, past a blank line and a
    // description over two lines.
    QByteArray many = "Date,Description,Amount\n\n05/03/2024,\"LINE\nZERO\",1.00\n";
    for (int i = 1; i <= 22; ++i)
        many += QByteArray(i == 7 || i == 19 ? "31/02/2024" : "05/03/2024") + ",LINE " + QByteArray::number(i) + ",1.00\n";
    auto preview = previewOf("many.csv", many);
    // One two-line record and 20 good rows out of 22 make 21, of which 20 are drawn and 1 is
    // counted.
    EXPECT_EQ(preview->previewBody()->rows().size(), 20);
    EXPECT_EQ(preview->previewBody()->moreLine()->text(), "… and 1 more");
    EXPECT_EQ(preview->previewBody()->skippedNote()->text(), "2 rows skipped (date or amount unreadable): lines 11, 23");
}

TEST_F(StatementImportSheetTest, ASortCodeBeyondTheFirstRowIsAMismatchAndTheNoteNeedsNeitherSetting)
{
    configure("30-94-57", std::nullopt);
    // The header names five columns but the row has three cells, so the chosen sort code and
    // account cells do not exist in it.
    auto sheet = opened("s.csv", "Date,Description,Amount,Sort Code,Account\n05/03/2024,A,1.00\n");
    dropdown(*sheet, "Sort code")->choose("Sort Code");
    dropdown(*sheet, "Account number")->choose("Account");
    // The first dash stands for the missing value and the second separates it from the configured
    // one. A missing value counts as different from the configured one, not as unchecked.
    EXPECT_EQ(sheet->mappingBody()->sortCodeRow()->text(), "Detected — — configured 30-94-57");
    EXPECT_EQ(sheet->mappingBody()->accountNumberRow()->text(), "Detected: —");
    EXPECT_FALSE(sheet->mappingBody()->setUpNote()->isVisibleTo(sheet.get()));
    dropdown(*sheet, "Sort code")->choose(std::nullopt);
    EXPECT_FALSE(sheet->mappingBody()->sortCodeRow()->isVisibleTo(sheet.get()));
}

TEST_F(StatementImportSheetTest, ClosingAsksInMappingAndPreviewAndDoesNothingWhileSaving)
{
    auto sheet = opened("monzo.csv", test::kMonzoStatementFile);
    sheet->leadingButton()->click();
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Your column mapping and any parsed data will be lost.");
    answer(box, "Continue mapping");
    // Waits for the first box to disappear, so that the next question is not answered on the old
    // one.
    processUntil([&] { return !box->isVisible(); });
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->phase(), ImportPhase::mapping);
    // reject() is the path a dialog takes on Escape, and it must ask the same question as the
    // button.
    sheet->reject();
    answer(question(), "Discard");
    EXPECT_TRUE(processUntil([&] { return !sheet->isVisible(); }));
    EXPECT_TRUE(documents("bank_statements").isEmpty());

    // While the import runs, closing does nothing.
    await(container->notifier(bankStatementsProvider).ensureLoaded());
    auto saving = previewOf("monzo.csv", test::kMonzoStatementFile);
    // The refused write ends the import in preview instead of closing the sheet. A sheet hidden at
    // the end would then mean that the reject() during saving had closed it.
    refusing->refuse("bank_ledger");
    saving->actionButton()->click();
    ASSERT_EQ(saving->phase(), ImportPhase::saving);
    EXPECT_EQ(saving->title(), "Importing…");
    EXPECT_FALSE(saving->actionButton()->isVisibleTo(saving.get()));
    saving->reject();
    EXPECT_TRUE(processUntil([&] { return saving->phase() == ImportPhase::preview; }, 20000));
    EXPECT_TRUE(saving->isVisible());
    // The attempt to close must not have left a question open either, so every box still in the
    // window has to be hidden.
    for (const QMessageBox* shown : window.findChildren<QMessageBox*>())
        EXPECT_FALSE(shown->isVisible()) << shown->text().toStdString();
}

TEST(StatementImportBanner, ItsButtonRunsTheActionGiven)
{
    int pressed = 0;
    // The banner needs neither a parent nor an event loop here: click() runs the given action
    // before it returns, so the count can be checked on the next line.
    payables::StatementImportBanner banner([&] { ++pressed; }, nullptr);
    banner.importButton()->click();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(banner.importButton()->text(), "Import");
}

} // namespace
