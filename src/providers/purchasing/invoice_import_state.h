#pragma once

#include "models/purchasing/invoice_line.h"
#include "models/suppliers/invoice_extract_result.h"
#include "utils/purchasing/invoice_columns.h"
#include "utils/purchasing/invoice_commit_plan.h"
#include "utils/purchasing/invoice_review.h"
#include "utils/purchasing/stock_allocation.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// What the invoice import wizard holds for one supplier while its screen is open: the
// step, the loaded invoice and the lines being imported with the user's review. Every
// step reads and changes it; a line's position in `lines` is its index everywhere
// (pack overrides, the draft's line keys). A value; the rules of the frame (titles,
// markers, Continue and Back) are worked out from it.
struct InvoiceImportState {
    static constexpr int kLastStep = 5;

    int currentStep = 0;
    // Rows pasted instead of a file.
    bool pasteMode = false;
    // "pasted_text.csv" for pasted rows.
    std::optional<QString> fileName;
    // The loaded file, or the pasted rows as CSV bytes; a file counts as loaded while
    // these are present.
    std::optional<QByteArray> fileBytes;
    bool isExcel = false;
    bool isPdf = false;
    std::optional<QStringList> pdfPageTexts;
    // Up to 20 rows from the top of the file.
    QList<QStringList> previewRows;
    QList<InvoiceLine> lines;
    // The AI reading of a PDF invoice.
    std::optional<InvoiceExtractResult> extraction;
    // The AI extraction hint, and whether it has been filled once (from the supplier's
    // template or a draft).
    QString hint;
    bool hintPrefilled = false;
    // The add-to-catalogue tick of each unmatched line, by product name.
    QMap<QString, bool> addToCatalogue;
    // Corrected bottles per case of case-billed lines, by line index.
    QMap<qint64, qint64> packOverrides;
    // Draft saving is off: while a draft is restored, and once a commit has succeeded.
    bool draftSavingSuspended = false;
    bool committed = false;
    // A file is being read.
    bool loading = false;
    // Why the last file or paste could not be read, in words.
    std::optional<QString> intakeMessage;

    // The rows of location and bottles of each line, by the line's position; seeded
    // after each parse, edited on the stock receipt step, never part of the draft.
    QList<LineAllocation> allocations;
    bool allocationsInitialised = false;
    // Starts topped up to the shop's maximum each time the screen opens.
    SplitFill splitFill = SplitFill::toMax;

    // How a CSV, spreadsheet or pasted invoice is read: the role of each column by its
    // index (a column without one is skipped), the heading rows, the suffix that marks
    // single bottles and whether the pack is read from the name.
    QMap<int, ColumnRole> columnRoles;
    qint64 headerRows = 1;
    QString singlesSuffix = QStringLiteral("s");
    bool extractPackFromName = false;
    bool parsing = false;
    std::optional<QString> parseMessage;
    // The invoice's total: the sum of line totals, or the AI reading's gross total.
    std::optional<double> invoiceTotal;
    // The payables invoice's amount as corrected on the Confirm step; none: as read.
    // Cleared by a new reading.
    std::optional<double> payablesAmount;

    // An AI reading runs: "text" while the PDF's text is read, "vision" while its page
    // images are.
    bool extracting = false;
    std::optional<QString> extractionMode;

    // Whether the commit records a purchase order, and which sent one it fulfils; not
    // part of the draft, so a resumed import starts at none. Changing the mode keeps
    // the order chosen.
    PoMode poMode = PoMode::none;
    std::optional<QString> selectedPoId;

    // The commit: running, its progress (and after success its summary), its failure,
    // and what it did once it succeeded. An unfinished commit of this supplier on this
    // device is finished by Commit from its frozen plan.
    bool committing = false;
    std::optional<QString> commitStatus;
    std::optional<QString> commitError;
    std::optional<InvoiceCommitPlan> commitRecord;
    std::optional<QString> unfinishedCommitId;
    // The rollback of the commit: running, its progress (or "Rollback error: " and why),
    // finished, and what it left in place.
    bool rollingBack = false;
    std::optional<QString> rollbackStatus;
    bool rolledBack = false;
    QStringList rollbackKept;

    bool fileLoaded() const { return fileBytes.has_value(); }

    // The lines not linked to a shop variant.
    qsizetype linesNeedingAction() const;
    // The lines linked to a shop variant whose cost changed or whose price clashes with
    // the RRP.
    qsizetype priceReviewLines() const;
    // The lines that bring in stock without a quantity to confirm, and those with one.
    qsizetype receivingLines() const;
    qsizetype linesToCheck() const;

    // The title of the step's header.
    QString stepTitle(int step) const;
    // The header shows as active, and with the completed marker.
    bool stepActive(int step) const;
    bool stepComplete(int step) const;
    bool canContinue() const;
    bool canGoBack() const { return currentStep > 0; }
};

} // namespace ravelin
