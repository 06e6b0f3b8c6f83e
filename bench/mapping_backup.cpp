// The supplier mappings' backups, 20,000 mapped rows over 8,000 shop products:
// - backing everything up on a fake online store that answers every write after 50 ms
//   (320 requests of 25 products), the time per request beside one bare metafield
//   request at the same answer time (goal: at most 1.3 times);
// - reconciling the rows against the 8,000 products' backups beside a hash-map pass
//   over the same entries (goal: at most 2 times);
// - reading a 20,000-line mapping file beside reading the CSV alone (goal: at most
//   2 times).
// Medians of several runs; the floors are measured in the same run.
#include "models/online_store/shopify_product.h"
#include "models/suppliers/supplier_product.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"
#include "utils/export_service/csv_text.h"
#include "utils/suppliers/mapping_backup.h"
#include "utils/suppliers/mapping_file.h"

#include "bench_figures.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kBackupProducts = 8'000;
constexpr int kBackupRows = 20'000;
constexpr int kBackupAnswerMs = 50;
constexpr int kBackupRuns = 3;
constexpr int kPureRuns = 9;

QString benchProductId(int i) { return QStringLiteral("gid://shopify/Product/%1").arg(900'000 + i); }
QString benchVariantId(int i) { return QStringLiteral("gid://shopify/ProductVariant/%1").arg(900'000 + i); }

// Row r is mapped to product r % 8,000, so every product has two or three rows.
QList<SupplierProduct> benchRows()
{
    QList<SupplierProduct> rows;
    rows.reserve(kBackupRows);
    for (int r = 0; r < kBackupRows; ++r) {
        SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s%1").arg(r % 7),
            .priceListId = QStringLiteral("pl"), .supplierName = QStringLiteral("Bench Malt %1 70cl").arg(r),
            .supplierCode = QStringLiteral("BM-%1").arg(r), .price = 20});
        row.id = QStringLiteral("row%1").arg(r);
        row.shopifyProductId = benchProductId(r % kBackupProducts);
        row.shopifyVariantId = benchVariantId(r % kBackupProducts);
        rows.append(row);
    }
    return rows;
}

// The products as downloaded, each carrying the backup of its rows.
Catalogue benchProducts(const QList<SupplierProduct>& rows)
{
    const MappingsByProduct grouped = groupEntriesByProduct(rows);
    Catalogue products;
    products.reserve(grouped.size());
    for (const auto& [id, entries] : grouped) {
        ShopifyProduct product;
        product.id = id;
        ProductVariant variant;
        variant.id = entries.first().v;
        variant.sku = QStringLiteral("SKU-") + id.mid(id.lastIndexOf(u'/') + 1);
        product.variants.append(variant);
        product.supplierMappingsJson = QString::fromUtf8(SupplierMappingEntry::listJson(entries));
        products.append(makeProductRecord(product));
    }
    return products;
}

void reconcileFigures(const QList<SupplierProduct>& rows, const Catalogue& products)
{
    // Half the rows lost their mappings: the restore has work to do.
    QList<SupplierProduct> lost = rows;
    for (qsizetype i = 0; i < lost.size(); i += 2) {
        lost[i].shopifyProductId.reset();
        lost[i].shopifyVariantId.reset();
    }
    std::vector<double> work, floor;
    for (int run = 0; run < kPureRuns; ++run) {
        work.push_back(bench::timedMs([&] { bench::keep(reconcileMappingsFromShopify(lost, products, MappingConfig{}).operations.size()); }));
        // The floor: one look-up per entry in a table of the rows built once.
        QHash<QString, QString> byKey;
        for (const SupplierProduct& row : lost)
            byKey.insert(row.supplierId + QStringLiteral("::") + row.supplierCode.value_or(QString()).toLower(), row.id);
        floor.push_back(bench::timedMs([&] {
            qsizetype found = 0;
            for (const ProductRecord& product : products) {
                for (const SupplierMappingEntry& entry : product->supplierMappings())
                    found += byKey.contains(entry.s + QStringLiteral("::") + entry.code.toLower()) ? 1 : 0;
            }
            bench::keep(found);
        }));
    }
    bench::reportRatio("reconciling 20,000 rows with 8,000 backups", work, floor, 2.0);
}

void mappingFileFigures(const QList<SupplierProduct>& rows, const Catalogue& products)
{
    QList<CsvRow> lines{{CsvCell(QStringLiteral("Supplier Code")), CsvCell(QStringLiteral("Supplier Name")),
        CsvCell(QStringLiteral("Shopify SKU"))}};
    for (int r = 0; r < kBackupRows; ++r) {
        lines.append({CsvCell(QStringLiteral("BM-%1").arg(r)), CsvCell(QStringLiteral("Bench Malt %1 70cl").arg(r)),
            CsvCell(QStringLiteral("SKU-%1").arg(900'000 + r % kBackupProducts))});
    }
    const QByteArray file = rowsToCsv(lines).toUtf8();
    std::vector<double> work, floor;
    qsizetype resolved = 0;
    for (int run = 0; run < kPureRuns; ++run) {
        work.push_back(bench::timedMs([&] { resolved = parseMappingCsv(file, rows, products).resolved.size(); }));
        floor.push_back(bench::timedMs([&] { bench::keep(readCsvFile(file).size()); }));
    }
    if (resolved != kBackupRows)
        std::fprintf(stderr, "only %lld of %d lines resolved\n", static_cast<long long>(resolved), kBackupRows);
    bench::reportRatio("a 20,000-line mapping file", work, floor, 2.0);
}

struct BackupShop {
    test::ShopDevices devices{[] {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {QStringLiteral("supplier_catalogue"), QStringLiteral("products_cache"), QStringLiteral("suggestion_cache")};
        return options;
    }()};
    QStringList products;

    explicit BackupShop(const QList<SupplierProduct>& rows)
    {
        fakes::FakeShopifyStore& shop = devices.shop();
        shop.setBudget(1e9, 1e9);
        QHash<QString, QString> productOf;
        for (int i = 0; i < kBackupProducts; ++i) {
            const QString id = shop.addProduct(QStringLiteral("Bench Malt %1").arg(i));
            products.append(id);
            productOf.insert(benchProductId(i), id);
        }
        // The rows name the fake's own product and variant ids.
        QList<SupplierProduct> stored = rows;
        for (SupplierProduct& row : stored) {
            const QString id = productOf.value(*row.shopifyProductId);
            row.shopifyProductId = id;
            row.shopifyVariantId = shop.product(id).variantIds.first();
        }
        test::await(devices.device(0).notifier(supplierCatalogueProvider).addProducts(stored), 300'000);
    }

    // Backs up everything: the requests and milliseconds.
    std::pair<qsizetype, double> backUp()
    {
        devices.shop().clearLog();
        const double ms = bench::timedMs([&] {
            const int written = test::await(devices.device(0).notifier(supplierCatalogueProvider).backupAllMappingsToShopify(), 600'000);
            if (written != kBackupProducts)
                std::fprintf(stderr, "only %d of %d products were written\n", written, kBackupProducts);
        });
        return {devices.shop().operations().count(QStringLiteral("MetafieldsSet")), ms};
    }

    // The floor: one bare metafield request of 25 products, answered after the same time.
    double oneRequest()
    {
        const std::shared_ptr<ShopifyCatalogueApi> api = devices.device(0).read(shopifyCatalogueApiProvider);
        MappingsByProduct some;
        for (int i = 0; i < ShopifyCatalogueApi::kMetafieldsPerRequest; ++i)
            some.append({products.at(i), {{QStringLiteral("s1"), QStringLiteral("C"), QStringLiteral("v"), QStringLiteral("n")}}});
        return bench::timedMs([&] { test::await(api->saveSupplierMappings(some), 60'000); });
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<SupplierProduct> rows = benchRows();
    const Catalogue products = benchProducts(rows);
    reconcileFigures(rows, products);
    mappingFileFigures(rows, products);

    BackupShop shop(rows);
    shop.backUp(); // warms the connection and the embedded store
    shop.devices.shop().answerLate(QStringLiteral("MetafieldsSet"), kBackupAnswerMs, 1'000'000);
    std::vector<double> perRequest, floor;
    qsizetype requests = 0;
    for (int run = 0; run < kBackupRuns; ++run) {
        const auto [count, ms] = shop.backUp();
        requests = count;
        perRequest.push_back(ms / double(std::max<qsizetype>(count, 1)));
        for (int i = 0; i < 3; ++i)
            floor.push_back(shop.oneRequest());
    }
    std::printf("Backing up %d rows over %d products, each answer after %d ms: %lld requests\n", kBackupRows,
        kBackupProducts, kBackupAnswerMs, static_cast<long long>(requests));
    bench::reportRatio("backup, per request", perRequest, floor, 1.3);
    return 0;
}
