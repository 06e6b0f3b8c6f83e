#include "synthetic_catalogue.h"

#include <QStringList>

namespace bench {

using namespace ravelin;

QString syntheticLocationId(const char* name)
{
    return QStringLiteral("gid://shopify/Location/%1").arg(qHash(QLatin1String(name)) % 100000);
}

ravelin::Catalogue syntheticCatalogue(int count)
{
    const QStringList vendors{"Kestrel", "Harbour", "Old Ben", "Ward", "Brindle's Bar", "Glen Ross", "Chateau de la Tour"};
    const QStringList types{"Gin", "Rum", "Whisky", "Brandy", "Liqueur", "Vodka", "Wine"};
    const QStringList sizes{"5cl", "20cl", "70cl"};
    const QString paragraph = QStringLiteral(
        "<p>Distilled in small batches on the coast, with juniper, citrus peel and a little sea salt. "
        "Bright on the nose, rounded on the palate and long in the finish; lovely over ice with a twist of "
        "grapefruit, or in a classic dry martini.</p>");
    Catalogue products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        ShopifyProduct p;
        p.id = QStringLiteral("gid://shopify/Product/%1").arg(8000000000LL + i);
        p.title = QStringLiteral("%1 %2 No. %3").arg(vendors[i % vendors.size()], types[i % types.size()]).arg(i);
        p.vendor = vendors[i % vendors.size()];
        p.productType = types[i % types.size()];
        p.status = i % 10 == 0 ? QStringLiteral("DRAFT") : QStringLiteral("ACTIVE");
        p.tags = {types[i % types.size()], QStringLiteral("Spirits"), i % 3 ? QStringLiteral("Local") : QStringLiteral("Import")};
        p.descriptionHtml = paragraph;
        p.imageUrl = QStringLiteral("https://cdn.shopify.com/s/files/1/0612/3456/7890/files/product_%1.jpg?v=1712345678").arg(i);
        p.suppliers = QStringLiteral("Ward Wines, Harbour Supply");
        p.maxStockShop = 12;
        p.minStock = 3;
        p.supplierMappingsJson = QStringLiteral(R"([{"s":"sup-%1","code":"WW%1","v":"gid://shopify/ProductVariant/%2"}])")
                                     .arg(i)
                                     .arg(9000000000LL + i);
        const int variants = 1 + i % 3;
        for (int v = 0; v < variants; ++v) {
            ProductVariant variant;
            variant.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(9000000000LL + i * 3 + v);
            variant.title = variants == 1 ? ProductVariant::kDefaultTitle : sizes[v];
            variant.sku = QStringLiteral("SKU%1-%2").arg(i).arg(v);
            variant.price = QStringLiteral("%1.99").arg(10 + i % 60);
            variant.barcode = QStringLiteral("50%1").arg(6000000000LL + i * 3 + v);
            variant.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/%1").arg(7000000000LL + i * 3 + v);
            variant.unitCost = 5.25 + i % 40;
            for (const char* location : {"Shop", "Brindle's Bar", "Warehouse"}) {
                variant.inventoryLevels.append({syntheticLocationId(location),
                    QLatin1String(location), i % 17, i % 17 + 1});
            }
            p.variants.append(variant);
        }
        products.append(makeProductRecord(p));
    }
    return products;
}

ravelin::Catalogue partlyCostedCatalogue(int count)
{
    ravelin::Catalogue catalogue;
    int n = 0;
    for (const ravelin::ProductRecord& record : syntheticCatalogue(count)) {
        ravelin::ShopifyProduct product = *record;
        for (ravelin::ProductVariant& variant : product.variants) {
            if (n++ % 3 == 0)
                variant.unitCost.reset();
        }
        catalogue.append(ravelin::makeProductRecord(std::move(product)));
    }
    return catalogue;
}

} // namespace bench
