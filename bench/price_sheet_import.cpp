// The price-sheet import page and its import, each beside the plain work on the same
// input: the page loading and previewing 20,000 CSV rows, and the same rows as an XLSX
// workbook, beside parseCsvBytes / parseExcelBytes alone (goal: at most 1.3×, the
// longest time the UI thread went without turning at most 50 ms); importing 5,000 rows
// of a price list into a catalogue of 50,000 on the embedded store, up to where the
// archive dialog opens, beside mergePriceList alone (goal: at most 3×); and 100 pages
// read through the AI reader on the loopback stand-in answering at once, one request per
// chunk, the time per chunk beside one bare request to the stand-in (goal: at most 1.5×).
// Medians of several rounds, each timed in turn with its floor so that a busy machine
// slows both alike.
#include "bench_device.h"
#include "bench_figures.h"
#include "price_sheet_files.h"
#include "fakes/fake_invoice_reader.h"
#include "platform/box_store.h"
#include "platform/http_client.h"
#include "providers/operation_journal.h"
#include "providers/suppliers/price_sheet_import.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/suppliers/price_sheet_import_screen.h"
#include "screens/suppliers/price_sheet_mapping_widgets.h"
#include "services/suppliers/invoice_reader.h"
#include "services/suppliers/price_list_reader.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_workbook.h"
#include "utils/suppliers/price_list_merge.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kSheetRows = 20'000;
constexpr int kImportRows = 5'000;
constexpr int kCatalogueRows = 50'000;
constexpr int kPages = 100;
constexpr int kRounds = 7;
const QString kBenchStore = QStringLiteral("bench_store");
const QString kBenchSupplier = QStringLiteral("s1");
const QString kBenchList = QStringLiteral("pl1");

QString codeOf(int i) { return QStringLiteral("GT%1").arg(i, 5, 10, QChar(u'0')); }
QString nameOf(int i) { return QStringLiteral("Glen Test %1 Year Old Single Malt").arg(i); }

// Code, name, case price.
QList<QStringList> sheetRows()
{
    QList<QStringList> rows{{"Code", "Name", "Case"}};
    for (int i = 0; i < kSheetRows; ++i)
        rows.append({codeOf(i), nameOf(i), QStringLiteral("%1.%2").arg(100 + i % 900).arg(i % 100, 2, 10, QChar(u'0'))});
    return rows;
}

SupplierParsingTemplate sheetColumns()
{
    SupplierParsingTemplate t;
    t.supplierId = kBenchSupplier;
    t.codeColumn = 0;
    t.nameColumn = 1;
    t.priceColumn = 2;
    return t;
}

// A device on the embedded store of its own home.
struct BenchImportDevice {
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::unique_ptr<state::ProviderContainer> container;

    BenchImportDevice()
    {
        boxes.init(home.path());
        for (const QString& box : {QStringLiteral("supplier_catalogue"), QStringLiteral("products_cache"),
                 QStringLiteral("suggestion_cache"), OperationJournal::kBox})
            test::await(boxes.open(box));
        container = std::make_unique<state::ProviderContainer>(bench::signedInDevice(home, boxes, kBenchStore));
    }
};

// The page's preview of one file: loaded, its columns picked once, then previewed;
// the floor the reader alone on the same bytes.
void benchPreview(const char* what, const QString& fileName, const QByteArray& bytes,
    const std::function<PriceSheetParseResult()>& reader)
{
    BenchImportDevice device;
    Supplier supplier;
    supplier.id = kBenchSupplier;
    supplier.name = QStringLiteral("Speyside Traders");
    QWidget window;
    window.resize(1000, 800);
    window.show();
    auto* page = new suppliers::PriceSheetImportScreen(*device.container, supplier, std::nullopt, &window);
    page->show();
    test::await(page->start());
    std::vector<double> work, previewed, floor, gaps;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        test::EventLoopGaps gap;
        gap.start();
        double previewMs = 0;
        work.push_back(bench::timedMs([&] {
            test::await(page->loadFile(fileName, bytes));
            if (r == 0) {
                // The code, the name and the case price: columns 1 to 3 after "—".
                for (const auto& [key, choice] :
                    {std::pair{priceSheetField::kCode, 1}, {priceSheetField::kName, 2}, {priceSheetField::kPrice, 3}}) {
                    suppliers::ColumnMapper* mapper = page->columnMapper();
                    mapper->picker(key)->activated(choice);
                    test::processUntil([&] { return page->columnMapper() != mapper; });
                }
            }
            previewMs = bench::timedMs([&] { test::await(page->preview()); });
        }));
        previewed.push_back(previewMs);
        gap.stop();
        gaps.push_back(gap.longestMs());
        if (!page->result() || page->result()->successCount != kSheetRows) {
            std::printf("%s: the page previewed %lld rows, not %d\n", what,
                static_cast<long long>(page->result() ? page->result()->successCount : -1), kSheetRows);
            std::exit(1);
        }
        floor.push_back(bench::timedMs([&] { sink += reader().successCount; }));
    }
    // The first round picks the columns; the rest are the page's own work.
    work.erase(work.begin());
    previewed.erase(previewed.begin());
    floor.erase(floor.begin());
    bench::reportRatio(what, previewed, floor, 1.3);
    // Loading reads the file once for the raw rows shown before any column is picked.
    bench::reportRatio("  loaded and previewed", work, floor, 1.3);
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "  longest UI gap", *std::max_element(gaps.begin() + 1, gaps.end()));
    delete page;
    bench::keep(sink);
}

void benchImport()
{
    BenchImportDevice device;
    state::ProviderContainer& container = *device.container;
    QList<SupplierProduct> catalogue;
    for (int i = 0; i < kCatalogueRows; ++i) {
        // The first 5,000 rows are the list re-imported, the rest the supplier's other lists.
        const QString list = i < kImportRows ? kBenchList : QStringLiteral("pl%1").arg(2 + i % 9);
        catalogue.append(SupplierProduct::create(
            {.supplierId = kBenchSupplier, .priceListId = list, .supplierName = nameOf(i), .supplierCode = codeOf(i), .price = 10.0 + i % 90}));
    }
    test::await(container.notifier(supplierCatalogueProvider).addProducts(catalogue));
    test::processUntil([&] { return container.read(supplierCatalogueProvider).size() == kCatalogueRows; }, 120'000);
    // The list again: 100 rows gone, 100 new, every kept price moved.
    PriceSheetImportAsk ask;
    ask.supplier.id = kBenchSupplier;
    ask.supplier.name = QStringLiteral("Speyside Traders");
    ask.priceListId = kBenchList;
    ask.parsingTemplate = sheetColumns();
    std::vector<double> work, floor;
    qint64 sink = 0;
    for (int r = 0; r < kRounds; ++r) {
        ask.result.products.clear();
        for (int i = 100; i < kImportRows + 100; ++i) {
            const int code = i < kImportRows ? i : kCatalogueRows + i;
            ask.result.products.append(SupplierProduct::create({.supplierId = kBenchSupplier, .priceListId = kBenchList,
                .supplierName = nameOf(code), .supplierCode = codeOf(code), .price = 20.0 + r + i % 90}));
        }
        ask.result.successCount = ask.result.products.size();
        const QList<SupplierProduct> before = container.read(supplierCatalogueProvider);
        PriceSheetImporter importer(container);
        PriceSheetImportOutcome outcome;
        work.push_back(bench::timedMs([&] { outcome = test::await(importer.import(importer.plan(ask))); }));
        floor.push_back(bench::timedMs([&] { sink += mergePriceList(before, kBenchList, ask.result.products).gone.size(); }));
        sink += outcome.gone.size();
        test::await(importer.settleArchive(outcome.operationId, {}));
    }
    bench::reportRatio("import of 5,000 rows into 50,000", work, floor, 3);
    bench::keep(sink);
}

void benchAiRoad()
{
    fakes::FakeInvoiceReader reader;
    QJsonArray rows;
    for (int i = 0; i < 20; ++i)
        rows.append(QJsonObject{{"name", nameOf(i)}, {"code", codeOf(i)}, {"price", 100.5 + i}, {"packSize", 6}});
    reader.answer({fakes::FakeInvoiceReader::rows(rows, QStringLiteral("Here are the rows:"))});
    QNetworkAccessManager network;
    InvoiceReaderTransport transport;
    transport.baseUrl = reader.baseUrl();
    transport.network = &network;
    const QString key = QStringLiteral("sk-ant-bench-0123456789");
    QStringList pages;
    for (int p = 0; p < kPages; ++p) {
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines.append(codeOf(p * 60 + i) + QStringLiteral("  ") + nameOf(p * 60 + i) + QStringLiteral("  6x70cl  £120.50"));
        pages.append(lines.join(u'\n'));
    }
    const qsizetype chunks = splitPriceListText(pages.join(QStringLiteral("\n\n--- page ---\n\n"))).size();
    const QByteArray bareBody = QJsonDocument(QJsonObject{{"model", InvoiceReaderTransport::kModel}, {"max_tokens", 2048},
        {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "Text:\n" + pages.first()}}}}}).toJson(QJsonDocument::Compact);
    std::vector<double> work, floor;
    qint64 sink = 0;
    qsizetype requests = 0;
    for (int r = 0; r < kRounds; ++r) {
        const qsizetype heard = reader.received().size();
        work.push_back(bench::timedMs([&] {
            sink += test::await(parsePdfLlm(transport, key, [](const PriceListReadProgress&) {}, pages, kBenchList,
                std::nullopt, kBenchSupplier)).successCount;
        }) / double(std::max<qsizetype>(chunks, 1)));
        requests = reader.received().size() - heard;
        floor.push_back(bench::timedMs([&] {
            platform::HttpClient http(network);
            sink += test::await(http.send(aiMessagesRequest(transport, key, bareBody))).status;
        }));
    }
    std::printf("AI road: %d pages, %lld chunks, %lld requests a read\n", kPages, static_cast<long long>(chunks),
        static_cast<long long>(requests));
    bench::reportRatio("AI road, per chunk", work, floor, 1.5);
    bench::keep(sink);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QList<QStringList> rows = sheetRows();
    const QByteArray csv = bench::csvOf(rows);
    const QByteArray workbook = bench::workbookOf(rows);
    std::printf("price sheet: %d rows, CSV %.1f MB, XLSX %.1f MB\n", kSheetRows, double(csv.size()) / 1e6,
        double(workbook.size()) / 1e6);
    const SupplierParsingTemplate columns = sheetColumns();
    benchPreview("page preview, CSV", QStringLiteral("list.csv"), csv,
        [&] { return parseCsvBytes(csv, kBenchList, kBenchSupplier, columns); });
    benchPreview("page preview, XLSX", QStringLiteral("list.xlsx"), workbook,
        [&] { return parseExcelBytes(workbook, kBenchList, std::nullopt, kBenchSupplier, columns); });
    benchImport();
    benchAiRoad();
    return 0;
}
