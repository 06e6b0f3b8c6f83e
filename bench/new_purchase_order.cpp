// Recording an order by hand and counting a supplier's stock, each figure beside a floor
// measured in the same run:
// (a) 1,000 pasted order lines read against a supplier catalogue of 5,000 rows (cut into
// a table, read by the invoice-row reader, each matched by code or name and made an order
// line), beside cutting the same text into a table and a plain pass that puts every
// catalogue row into hashes by code and by name and looks every pasted line up in them
// (goal: at most 3×);
// (b) the stock check of one supplier's 2,000 mapped rows over a shop of about 40,000
// variants, shown at 1280 × 800 offscreen: a count typed for a row until the row and the
// summary have repainted, p50 and p99, beside a bare text field's edit until it has
// repainted (goal: at most 3×);
// (c) the stock check's PDF of those rows beside the reorder list's PDF of as many rows
// (goal: at most 1.5×).
// Figures are medians of several rounds; one run; the figures are reported, never judged.
#include "bench_device.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/purchasing/stock_check_model.h"
#include "screens/purchasing/supplier_stock_check_screen.h"
#include "support/painted_region.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/purchasing/purchase_order_paste.h"
#include "utils/purchasing/purchasing_documents.h"
#include "utils/purchasing/stock_check_rows.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kCatalogueRows = 5'000;
constexpr int kPastedLines = 1'000;
constexpr int kCheckRows = 2'500; // four in five mapped: 2,000
constexpr int kRounds = 7;
constexpr int kTypings = 60;
const QString kPasteSupplier = QStringLiteral("NPO");
const QString kCheckSupplier = QStringLiteral("CHK");
const QString kStoreId = QStringLiteral("bench_myshopify_com");

const char* verdict(bool yes) { return yes ? "met" : "missed"; }

// Tab-separated order lines: half with a code of the catalogue, a quarter with only a
// name of it (found where the name is its only row of that name), a quarter in no
// catalogue.
QString pastedOrderText(const QList<SupplierProduct>& catalogue)
{
    QString text = QStringLiteral("Code\tProduct\tQty\tPrice\n");
    for (int i = 0; i < kPastedLines; ++i) {
        const SupplierProduct& row = catalogue.at((i * 37) % catalogue.size());
        const int kind = i % 4;
        const QString code = kind < 2 ? row.supplierCode.value_or(QString()) : QString();
        const QString name = kind == 3 ? QStringLiteral("Unlisted Malt %1").arg(i) : row.supplierName;
        text += code + u'\t' + name + u'\t' + QString::number(1 + i % 5) + QStringLiteral("\t£")
            + QString::number(20 + i % 40) + QStringLiteral(".50\n");
    }
    return text;
}

// The floor of (a): every catalogue row by lower-cased code and name, and every pasted
// row looked up in them.
qint64 pasteFloor(const QList<SupplierProduct>& catalogue, const QList<QStringList>& table)
{
    QHash<QString, qsizetype> byCode;
    QHash<QString, qsizetype> byName;
    byCode.reserve(catalogue.size());
    byName.reserve(catalogue.size());
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        if (catalogue[i].supplierCode)
            byCode.insert(catalogue[i].supplierCode->toLower(), i);
        byName.insert(catalogue[i].supplierName.toLower(), i);
    }
    qint64 found = 0;
    for (const QStringList& row : table) {
        if (row.size() < 2)
            continue;
        found += byCode.contains(row[0].toLower()) || byName.contains(row[1].toLower()) ? 1 : 0;
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    qsizetype variantCount = 0;
    for (const ProductRecord& product : shop)
        variantCount += product->variants.size();
    qint64 seen = 0;

    // (a) Pasted lines.
    {
        const QList<SupplierProduct> catalogue = bench::syntheticSupplierRowsOver(shop, kPasteSupplier, kCatalogueRows, 3);
        const QString text = pastedOrderText(catalogue);
        PasteColumnRoles roles;
        roles.set(0, PasteColumnRole::code);
        roles.set(1, PasteColumnRole::name);
        roles.set(2, PasteColumnRole::qty);
        roles.set(3, PasteColumnRole::price);
        const SupplierParsingTemplate layout = pasteTemplate(kPasteSupplier, roles, 1);
        std::vector<double> work;
        std::vector<double> floor;
        qsizetype matched = 0;
        for (int round = 0; round < kRounds; ++round) {
            floor.push_back(bench::timedMs([&] { seen += pasteFloor(catalogue, splitPastedRows(text)); }));
            work.push_back(bench::timedMs([&] {
                const PastedPurchaseOrder read = parsePastedPurchaseOrder(catalogue, false, splitPastedRows(text), layout);
                matched = std::count_if(read.lines.cbegin(), read.lines.cend(), [](const PastedPoLine& l) { return l.matched; });
                seen += read.lines.size();
            }));
        }
        std::printf("new purchase order: %d pasted lines over a catalogue of %d rows (%lld matched)\n", kPastedLines,
            kCatalogueRows, static_cast<long long>(matched));
        const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
        bench::reportRatio("(a) pasted lines read", work, floor, 3);
        std::printf("    (goal ≤ 3×: %s)\n", verdict(ratio <= 3));
    }

    // (b) The stock check on a device.
    const QList<SupplierProduct> rows = bench::syntheticSupplierRowsOver(shop, kCheckSupplier, kCheckRows, 7);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    std::vector<state::ProviderOverride> device = bench::signedInDevice(home, boxes, kStoreId);
    device.push_back(state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(shop)));
    device.push_back(state::overrideWithValue(activeSupplierCatalogueProvider, rows));
    state::ProviderContainer container(std::move(device));

    QWidget window;
    window.resize(1280, 800);
    window.show();
    auto* screen = new purchasing::SupplierStockCheckScreen(container, kCheckSupplier, &window);
    screen->resize(window.width(), window.height() - 60);
    screen->show();
    test::processUntil([&] { return screen->model()->rowCount() > 0 && screen->model()->rows().front().expected != 0; },
        60'000);
    test::processFor(300);
    const qsizetype checked = screen->model()->rowCount();
    std::printf("stock check: %lld rows over %lld shop variants\n", static_cast<long long>(checked),
        static_cast<long long>(variantCount));
    {
        auto* bare = new QLineEdit(&window);
        bare->setGeometry(0, window.height() - 50, 200, 40);
        bare->show();
        test::processFor(100);
        test::PaintedRegion rowPaint(screen->table()->viewport());
        test::PaintedRegion summaryPaint(screen->countedText());
        test::PaintedRegion barePaint(bare);
        std::vector<double> typed;
        std::vector<double> floor;
        for (int i = 0; i < kTypings; ++i) {
            const int row = i % 10;
            const QString text = (i / 10) % 2 == 0 ? QString::number(i) : QString();
            const QRect shown = screen->table()->visualRect(screen->model()->index(row, purchasing::StockCheckModel::DiffColumn));
            rowPaint.region = {};
            summaryPaint.region = {};
            typed.push_back(bench::timedMs([&] {
                screen->typeCount(row, text);
                test::processUntil([&] { return rowPaint.region.intersects(shown) && !summaryPaint.region.isEmpty(); }, 5000);
            }));
            barePaint.region = {};
            floor.push_back(bench::timedMs([&] {
                bare->setText(QString::number(i));
                test::processUntil([&] { return !barePaint.region.isEmpty(); }, 5000);
            }));
        }
        const double p50 = bench::percentile(typed, 0.5);
        const double p99 = bench::percentile(typed, 0.99);
        const double floor50 = bench::percentile(floor, 0.5);
        std::printf("(b) a typed count to its row and summary repainted p50 %.3f ms, p99 %.3f ms, beside a bare field's "
                    "edit p50 %.3f ms, p99 %.3f ms: %.2f× (goal ≤ 3×: %s)\n",
            p50, p99, floor50, bench::percentile(floor, 0.99), p50 / std::max(floor50, 1e-6),
            verdict(p50 <= 3 * floor50));
    }

    // (c) The PDF.
    {
        QHash<QString, qint64> counts;
        for (qsizetype i = 0; i < checked; i += 3)
            counts.insert(screen->model()->rows().at(i).key, i % 11);
        const QList<StockCheckItem> items = stockCheckItems(screen->model()->rows(), counts);
        QList<ReorderRow> reorder;
        for (const StockCheckItem& item : items)
            reorder.append({item.title, item.sku, item.expected, 10, 2, 12.5});
        const QDateTime date = QDateTime::currentDateTime();
        std::vector<double> work;
        std::vector<double> floor;
        for (int round = 0; round < kRounds; ++round) {
            floor.push_back(bench::timedMs([&] { bench::keep(test::await(buildReorderPdf(date, reorder, std::nullopt))); }));
            work.push_back(bench::timedMs(
                [&] { bench::keep(test::await(buildSupplierStockCheckPdf(date, items, QStringLiteral("Bench Supplier")))); }));
        }
        const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
        bench::reportRatio("(c) the stock check's PDF", work, floor, 1.5);
        std::printf("    (goal ≤ 1.5×: %s)\n", verdict(ratio <= 1.5));
    }
    delete screen;
    return seen < 0 ? 1 : 0;
}
