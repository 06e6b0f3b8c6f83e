/*
 * Builds the bank and credit card ledgers as landscape A4 PDFs and names their files. Each builder
 * takes the theme, moves its arguments into a closure and awaits that in the background; the
 * closure fills the table, adds up the totals and passes both to `ledgerPdf`, which the two
 * ledgers share. They differ in their words, the Merchant column and the meaning of an amount's
 * sign. The filter is only printed, so callers pass lines that are already narrowed by it.
 */
#include "utils/payables/ledger_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QStringList>

namespace ravelin {

namespace {

const PageFormat kLedgerPage{pageFormats::a4Landscape.size, {28, 28, 28, 28}};

// The words that tell the two ledgers apart.
struct LedgerWords {
    QString title;
    // Both labels end with a colon and a space, as the footer joins the figure straight on.
    QString firstTotal;
    QString secondTotal;
};

// Converts to pence the same way as the totals do, so the rows and the footer round alike.
QString ledgerMoney(double pounds) { return money::grouped(pence::fromPounds(pounds)); }

// A balance not worked out yet prints a dash rather than a figure.
QString balance(const std::optional<double>& pounds) { return pounds ? ledgerMoney(*pounds) : QStringLiteral("\u2014"); }

// The local day can differ from the stored one: 23:30 UTC on 30 June is 1 July in British Summer
// Time.
QString lineDay(const QDateTime& date) { return shortDate(date.toLocalTime().date()); }

PdfColumn ledgerHeader(const LedgerWords& words, const LedgerFilter& filter, const QDate& generatedOn,
    const PdfTheme& theme)
{
    PdfColumn header;
    header.spread({{PdfCell{words.title, theme.font(PdfFace::bold, 14)}},
                      {PdfCell{QStringLiteral("Generated: ") + shortDate(generatedOn), theme.font(PdfFace::regular, 9)}}},
        0);
    header.space(2);
    header.text(filter.line(), theme.font(PdfFace::regular, 9));
    bandRule(header, 10);
    return header;
}

// The totals cover all the lines, not those of one page; between calls only the page number
// changes.
PdfColumn ledgerFooter(const LedgerWords& words, const LedgerTotals& totals, const PdfPageNumber& number,
    const PdfTheme& theme)
{
    const QFont bold = theme.font(PdfFace::bold, 9);
    PdfColumn footer;
    bandRule(footer, 8);
    footer.cells({PdfCell{QString(), bold}, PdfCell{words.firstTotal + money::grouped(totals.firstPence), bold},
                     PdfCell{words.secondTotal + money::grouped(totals.secondPence), bold, Qt::black, 16},
                     PdfCell{QStringLiteral("Net: ") + money::grouped(totals.netPence), bold, Qt::black, 16},
                     PdfCell{QStringLiteral("Page %1 of %2").arg(number.page).arg(number.count),
                         theme.font(PdfFace::regular, 8), Qt::black, 24}},
        0, true);
    return footer;
}

// Sets the order of the cells that the builders must follow in each row: five without the
// merchant, six with it.
PdfTable ledgerTable(bool withMerchant, const PdfTheme& theme)
{
    PdfTable table;
    table.style = ruledTableStyle(theme);
    // Has to follow the line above, which replaces the whole style, body font included.
    table.style.bodyFont = theme.font(PdfFace::regular, 8);
    table.columns = {PdfTableColumn::fixed(QStringLiteral("Date"), 64), PdfTableColumn::share(QStringLiteral("Description"), 3)};
    // Added between the two groups of columns, so that Merchant stands after Description and
    // before Category.
    if (withMerchant)
        table.columns.append(PdfTableColumn::share(QStringLiteral("Merchant"), 2));
    table.columns += {PdfTableColumn::fixed(QStringLiteral("Category"), 90), PdfTableColumn::fixed(QStringLiteral("Amount"), 72),
        PdfTableColumn::fixed(QStringLiteral("Balance"), 72)};
    return table;
}

QByteArray ledgerPdf(const LedgerWords& words, const LedgerFilter& filter, PdfTable table, const LedgerTotals& totals,
    const QDate& generatedOn, const PdfTheme& theme)
{
    PdfColumn body;
    body.table(std::move(table));
    // The footer is passed as a function because it needs the page number, while the header is
    // built once. It holds the theme by reference, so the theme must outlive its calls; here it
    // belongs to the builder's closure.
    const auto footer = [words, totals, &theme](const PdfPageNumber& number) {
        return ledgerFooter(words, totals, number, theme);
    };
    return flowingPdf(kLedgerPage, ledgerHeader(words, filter, generatedOn, theme), std::move(body), footer, 6);
}

const QString kTitleStem = QStringLiteral("Kestrel \u2014 ");

} // namespace

// Each part is tested by itself, so a range open at one end prints just the end it has. With only
// both dates set, the line reads "from … · to …".
QString LedgerFilter::line() const
{
    QStringList parts;
    if (cardName)
        parts.append(*cardName);
    if (category)
        parts.append(bankCategoryLabel(*category));
    if (from)
        parts.append(QStringLiteral("from ") + shortDate(*from));
    if (to)
        parts.append(QStringLiteral("to ") + shortDate(*to));
    return parts.isEmpty() ? QStringLiteral("All transactions") : parts.join(QStringLiteral(" \u00b7 "));
}

// Both sums are kept as positive pence. Lines of 100.00, -30.00 and -20.50 give 10000 in, 5050 out
// and a net of 4950.
LedgerTotals LedgerTotals::ofBank(const QList<BankLedgerEntry>& lines)
{
    LedgerTotals totals;
    for (const BankLedgerEntry& line : lines) {
        const qint64 amount = pence::fromPounds(line.amount);
        if (amount >= 0)
            totals.firstPence = pence::add(totals.firstPence, amount);
        else
            totals.secondPence = pence::add(totals.secondPence, -amount);
    }
    totals.netPence = pence::add(totals.firstPence, -totals.secondPence);
    return totals;
}

// The signs run the other way from the bank ledger: a charge is positive and a refund negative.
// Lines of 80.00 and -15.00 give charges of 8000, refunds of 1500 and a net of 6500, so a positive
// net means more was spent than refunded.
LedgerTotals LedgerTotals::ofCard(const QList<CreditCardLedgerEntry>& lines)
{
    LedgerTotals totals;
    for (const CreditCardLedgerEntry& line : lines) {
        const qint64 amount = pence::fromPounds(line.amount);
        // A zero line falls on the refund side, where it adds nothing.
        if (amount > 0)
            totals.firstPence = pence::add(totals.firstPence, amount);
        else
            totals.secondPence = pence::add(totals.secondPence, -amount);
    }
    totals.netPence = pence::add(totals.firstPence, -totals.secondPence);
    return totals;
}

// The arguments are taken by value because a coroutine can outlive its caller's variables once it
// suspends. The totals come from `lines` alone, so they are those of the lines printed.
QCoro::Task<QByteArray> buildBankLedgerPdf(LedgerFilter filter, QList<BankLedgerEntry> lines, QDate generatedOn)
{
    // Taken before the work is handed over and copied into the closure, which then needs nothing
    // from this function's frame.
    const PdfTheme theme = pdfTheme();
    auto build = [filter = std::move(filter), lines = std::move(lines), generatedOn, theme] {
        // The bank ledger never names a card.
        LedgerFilter bankFilter = filter;
        // The closure is not mutable, so its captured filter is const and the card name is cleared
        // on a copy.
        bankFilter.cardName.reset();
        PdfTable table = ledgerTable(false, theme);
        table.rows.reserve(lines.size());
        for (const BankLedgerEntry& line : lines) {
            // The balance is the one stored with the line, not summed from the rows, so in a
            // narrowed list it need not follow from the amounts above it.
            table.rows.append({lineDay(line.date), line.description, bankCategoryLabel(line.categoryId), ledgerMoney(line.amount),
                balance(line.runningBalance)});
        }
        const LedgerWords words{kTitleStem + QStringLiteral("Bank Ledger"), QStringLiteral("Total in: "),
            QStringLiteral("Total out: ")};
        return ledgerPdf(words, bankFilter, std::move(table), LedgerTotals::ofBank(lines), generatedOn, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

// Works as the bank builder does, but passes the filter on unchanged, so a card name in it is
// printed in the header.
QCoro::Task<QByteArray> buildCcLedgerPdf(LedgerFilter filter, QList<CreditCardLedgerEntry> lines, QDate generatedOn)
{
    const PdfTheme theme = pdfTheme();
    auto build = [filter = std::move(filter), lines = std::move(lines), generatedOn, theme] {
        PdfTable table = ledgerTable(true, theme);
        table.rows.reserve(lines.size());
        for (const CreditCardLedgerEntry& line : lines) {
            // A line without a merchant still gets an empty cell; leaving it out would shift the
            // category and the figures one column to the left.
            table.rows.append({lineDay(line.date), line.description, line.merchantName.value_or(QString()),
                bankCategoryLabel(line.categoryId), ledgerMoney(line.amount),
                balance(line.runningBalance)});
        }
        // The labels must suit the order in which `ofCard` fills its sums, charges first and
        // refunds second.
        const LedgerWords words{kTitleStem + QStringLiteral("Credit Card Ledger"), QStringLiteral("Total charges: "),
            QStringLiteral("Total refunds: ")};
        return ledgerPdf(words, filter, std::move(table), LedgerTotals::ofCard(lines), generatedOn, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

// The name depends on the day alone, so ledgers made on one day with different filters share it.
QString bankLedgerFileName(const QDate& today) { return QStringLiteral("bank_ledger_") + fileDay(today) + QStringLiteral(".pdf"); }

QString ccLedgerFileName(const QDate& today) { return QStringLiteral("cc_ledger_") + fileDay(today) + QStringLiteral(".pdf"); }

} // namespace ravelin
