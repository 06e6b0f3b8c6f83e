// The price-sheet and invoice readers over generated lists, each beside the plain reading
// of the same input: 20,000 CSV rows through parseCsvBytes beside readCsvFile of the same
// bytes (goal: at most 3×); the same rows as an XLSX workbook through parseExcelBytes
// beside the sheet reader alone (goal: at most 1.5×); 300 pages of 20,000 fixed-width
// lines through parsePdfColumns beside cutting the lines at the boundaries alone into
// their columns' texts, as the CSV reader gives its cells (goal: at most 3×); and
// parseInvoiceRows of 2,000 rows over a catalogue of 5,000 beside reading the same cells
// with the code and name look-ups alone (goal: at most 3×).
// Medians of 11 rounds, each reader timed in turn with its floor so that a busy machine
// slows both alike.
#include "bench_figures.h"
#include "price_sheet_files.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"
#include "utils/export_service/xlsx_workbook.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/suppliers/price_sheet_cells.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kRows = 20'000;
constexpr int kPages = 300;
constexpr int kInvoiceRows = 2'000;
constexpr int kCatalogueRows = 5'000;
constexpr int kRounds = 11;

const QStringList kSizes{"70cl", "5cl", "1.75L", "70 CL", "100cl"};

QString nameOf(int i) { return QStringLiteral("Glen Test %1 Year Old Single Malt").arg(i); }
QString codeOf(int i) { return QStringLiteral("GT%1").arg(i, 5, 10, QChar(u'0')); }
QString priceOf(int i) { return QStringLiteral("£%1.%2").arg(100 + i % 900).arg(i % 100, 2, 10, QChar(u'0')); }

// Name, code, case price, bottle price, RRP, comments, pack, size, strength.
QList<QStringList> sheetRows()
{
    QList<QStringList> rows{{"Name", "Code", "Case", "Bottle", "RRP", "Notes", "Pack", "Size", "ABV"}};
    for (int i = 0; i < kRows; ++i) {
        rows.append({nameOf(i), codeOf(i), priceOf(i), QStringLiteral("%1.50").arg(20 + i % 80),
            QStringLiteral("%1.99").arg(30 + i % 90), i % 7 == 0 ? QStringLiteral("new") : QString(),
            QString::number(6 + 6 * (i % 2)), kSizes[i % kSizes.size()], QStringLiteral("%1%").arg(40 + i % 20)});
    }
    return rows;
}

SupplierParsingTemplate sheetTemplate()
{
    SupplierParsingTemplate t;
    t.supplierId = "s1";
    t.nameColumn = 0;
    t.codeColumn = 1;
    t.priceColumn = 2;
    t.bottlePriceColumn = 3;
    t.rrpColumn = 4;
    t.commentsColumn = 5;
    t.packSizeColumn = 6;
    t.unitSizeColumn = 7;
    t.abvColumn = 8;
    return t;
}

const QList<qint64> kBoundaries{0, 10, 48, 58, 70};

QStringList pdfPages(const QList<QStringList>& rows)
{
    QStringList pages;
    const int perPage = kRows / kPages + 1;
    QStringList lines;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        lines.append(r[1].leftJustified(10) + r[0].leftJustified(38) + r[7].leftJustified(10) + r[6].leftJustified(12) + r[2]);
        if (lines.size() == perPage) {
            pages.append(lines.join(u'\n'));
            lines.clear();
        }
    }
    if (!lines.isEmpty())
        pages.append(lines.join(u'\n'));
    return pages;
}

double median(std::vector<double> samples) { return bench::percentile(std::move(samples), 0.5); }

void report(const char* what, const std::vector<double>& reader, const std::vector<double>& floor, double goal)
{
    const double ratio = median(reader) / std::max(median(floor), 1e-6);
    std::printf("%-34s %8.2f ms, floor %8.2f ms (%.2f×, goal ≤ %.1f×)\n", what, median(reader), median(floor), ratio, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QStringList> rows = sheetRows();
    const QByteArray csv = bench::csvOf(rows);
    const QByteArray workbook = bench::workbookOf(rows);
    const QStringList pages = pdfPages(rows);
    qsizetype lines = 0;
    for (const QString& page : pages)
        lines += page.count(u'\n') + 1;
    std::printf("price sheets: %d rows, CSV %.1f MB, XLSX %.1f MB, %lld pages of %lld lines\n", kRows,
        double(csv.size()) / 1e6, double(workbook.size()) / 1e6, static_cast<long long>(pages.size()),
        static_cast<long long>(lines));

    const SupplierParsingTemplate t = sheetTemplate();
    SupplierParsingTemplate columns;
    columns.supplierId = "s1";
    columns.columnBoundaries = kBoundaries;
    columns.columnFields = QStringList{"code", "name", "unitSize", "packSize", "price"};

    // The invoice: 2,000 rows of a supplier with 5,000 catalogue rows; a third found by
    // code, a third by name, the rest by neither.
    QList<SupplierProduct> catalogue;
    for (int i = 0; i < kCatalogueRows; ++i) {
        SupplierProduct row = SupplierProduct::create(
            {"s1", "pl1", nameOf(i), codeOf(i), 100 + double(i % 900), 6, kSizes[i % kSizes.size()]});
        row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(i);
        catalogue.append(row);
    }
    QHash<QString, double> sellPrices;
    for (int i = 0; i < kCatalogueRows; i += 2)
        sellPrices.insert(QStringLiteral("gid://shopify/ProductVariant/%1").arg(i), 30 + i % 40);
    QList<QStringList> invoice{{"Product", "Code", "Qty", "Price", "Pack", "Size", "RRP", "Total"}};
    for (int i = 0; i < kInvoiceRows; ++i) {
        const int at = (i * 7919) % (kCatalogueRows + 1000);
        invoice.append({nameOf(at), i % 3 == 0 ? codeOf(at) : QString(), QString::number(1 + i % 4), priceOf(at + i % 3),
            "6", kSizes[at % kSizes.size()], "", QStringLiteral("%1.00").arg(100 + i)});
    }
    SupplierParsingTemplate invoiceTemplate;
    invoiceTemplate.supplierId = "s1";
    invoiceTemplate.templateType = SupplierParsingTemplate::kInvoice;
    invoiceTemplate.nameColumn = 0;
    invoiceTemplate.codeColumn = 1;
    invoiceTemplate.quantityColumn = 2;
    invoiceTemplate.priceColumn = 3;
    invoiceTemplate.packSizeColumn = 4;
    invoiceTemplate.unitSizeColumn = 5;
    invoiceTemplate.rrpColumn = 6;
    invoiceTemplate.totalValueColumn = 7;
    InvoiceRowsOptions options;
    options.catalogueMatcher = [](const QString&, const std::optional<QString>&) { return std::optional<SupplierProduct>(); };

    std::vector<double> csvReader, csvFloor, xlsxReader, xlsxFloor, pdfReader, pdfFloor, invoiceReader, invoiceFloor;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        csvReader.push_back(bench::timedMs([&] { sink += parseCsvBytes(csv, "pl1", "s1", t).successCount; }));
        csvFloor.push_back(bench::timedMs([&] { sink += readCsvFile(csv).size(); }));
        xlsxReader.push_back(bench::timedMs([&] { sink += parseExcelBytes(workbook, "pl1", std::nullopt, "s1", t).successCount; }));
        xlsxFloor.push_back(bench::timedMs([&] { sink += readXlsxSheet(workbook, "Price list").size(); }));
        pdfReader.push_back(bench::timedMs([&] { sink += parsePdfColumns(pages, "pl1", "s1", columns).successCount; }));
        // The lines cut into their columns' texts, as the CSV reader gives its cells.
        pdfFloor.push_back(bench::timedMs([&] {
            QList<QStringList> cut;
            for (const QString& page : pages) {
                for (const QStringView line : QStringView(page).split(u'\n')) {
                    QStringList cells;
                    for (qsizetype k = 0; k < kBoundaries.size(); ++k) {
                        const qsizetype from = kBoundaries[k];
                        const qsizetype to = k + 1 < kBoundaries.size() ? kBoundaries[k + 1] : line.size();
                        cells.append(line.mid(from, std::min(to, line.size()) - from).trimmed().toString());
                    }
                    cut.append(cells);
                }
            }
            sink += cut.size();
        }));
        invoiceReader.push_back(bench::timedMs([&] {
            sink += parseInvoiceRows(catalogue, invoice, invoiceTemplate, sellPrices, options).lineCount;
        }));
        invoiceFloor.push_back(bench::timedMs([&] {
            QHash<QString, qsizetype> byCode;
            QHash<QString, qsizetype> byName;
            for (qsizetype i = 0; i < catalogue.size(); ++i) {
                byCode.insert(catalogue[i].supplierCode->toLower(), i);
                byName.insert(catalogue[i].supplierName.toLower(), i);
            }
            for (qsizetype i = 1; i < invoice.size(); ++i) {
                const QStringList& row = invoice[i];
                for (qsizetype c = 0; c < row.size(); ++c)
                    sink += cellText(row, c).size();
                sink += byCode.value(cellText(row, 1).toString().toLower(), -1) + byName.value(row[0].toLower(), -1);
            }
        }));
    }
    report("CSV through parseCsvBytes", csvReader, csvFloor, 3);
    report("XLSX through parseExcelBytes", xlsxReader, xlsxFloor, 1.5);
    report("PDF lines through parsePdfColumns", pdfReader, pdfFloor, 3);
    report("invoice through parseInvoiceRows", invoiceReader, invoiceFloor, 3);
    std::printf("[%lld]\n", static_cast<long long>(sink % 10));
    return 0;
}
