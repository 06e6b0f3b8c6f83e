/*
 * Works out what the import steps show and allow from the invoice lines, the allocations and the
 * current step. The counts are taken afresh on each call, so step titles, completion and the
 * Continue rule follow the state without being updated themselves. Nothing here changes the state.
 */
#include "providers/purchasing/invoice_import_state.h"

#include <algorithm>

namespace ravelin {

namespace {

QString lineCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

template <typename Test>
qsizetype countLines(const QList<InvoiceLine>& lines, Test test)
{
    return std::count_if(lines.cbegin(), lines.cend(), test);
}

} // namespace

qsizetype InvoiceImportState::linesNeedingAction() const
{
    return countLines(lines, [](const InvoiceLine& line) { return !isLinkedLine(line); });
}

// A line counts once however many of the three price reasons it meets. Unlinked lines are left to
// linesNeedingAction(), so no line is in both counts.
qsizetype InvoiceImportState::priceReviewLines() const
{
    return countLines(lines, [](const InvoiceLine& line) {
        return isLinkedLine(line) && (line.hasPriceChange() || line.sellPriceExceedsRrp || line.proposedExceedsRrp);
    });
}

// A line whose quantity needs attention is left to linesToCheck(), so the receipt title never
// counts it twice.
qsizetype InvoiceImportState::receivingLines() const
{
    return countLines(
        lines, [](const InvoiceLine& line) { return line.totalBottlesReceived() >= 1 && !needsQtyAttention(line); });
}

qsizetype InvoiceImportState::linesToCheck() const { return countLines(lines, needsQtyAttention); }

QString InvoiceImportState::stepTitle(int step) const
{
    switch (step) {
    case 0:
        return fileLoaded() ? QStringLiteral("File: ") + fileName.value_or(QString()) : QStringLiteral("File & Template");
    case 1:
        return QStringLiteral("PO Link (optional)");
    case 2: {
        const qsizetype shown = priceReviewLines();
        return QStringLiteral("Price Review \u2014 ") + (shown == 0 ? QStringLiteral("no changes") : lineCount(shown));
    }
    case 3: {
        const qsizetype open = linesNeedingAction();
        return QStringLiteral("Lines Needing Action \u2014 ") + (open == 0 ? QStringLiteral("All matched") : lineCount(open));
    }
    case 4: {
        const qsizetype receiving = receivingLines();
        const qsizetype toCheck = linesToCheck();
        // Both counts must be 0: with none receiving and 2 to check the title reads "0 lines · 2
        // to check".
        if (receiving == 0 && toCheck == 0)
            return QStringLiteral("Stock Receipt \u2014 no lines");
        QString title = QStringLiteral("Stock Receipt \u2014 ") + lineCount(receiving);
        if (toCheck > 0)
            title += QStringLiteral(" \u00b7 %1 to check").arg(toCheck);
        return title;
    }
    default:
        return QStringLiteral("Confirm & Commit");
    }
}

bool InvoiceImportState::stepActive(int step) const { return currentStep >= step; }

bool InvoiceImportState::stepComplete(int step) const
{
    switch (step) {
    case 0:
        return fileLoaded() && !lines.isEmpty();
    case 3:
        // Can be complete before the step is reached, once every line is linked; the empty check
        // keeps an import without lines from passing as all matched. From step 4 on, unlinked
        // lines no longer matter.
        return currentStep >= 4 || (!lines.isEmpty() && linesNeedingAction() == 0);
    case kLastStep:
        return committed;
    default:
        // Step 2 is complete from step 3 on, and open again after going back to it.
        return currentStep >= step + 1;
    }
}

bool InvoiceImportState::canContinue() const
{
    if (currentStep == 0 && lines.isEmpty())
        return false;
    if (currentStep == 4 && hasInvalidAllocations(lines, allocations))
        return false;
    return currentStep < kLastStep;
}

} // namespace ravelin
