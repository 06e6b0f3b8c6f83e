#include "synthetic_spirit_names.h"

#include "models/suppliers/matching_names.h"
#include "synthetic_catalogue.h"

namespace bench {

using namespace ravelin;

namespace {

const QStringList kExpressions{"", "", "", "Sherry Cask Finish", "Port Wood", "Distillers Edition", "Peated",
    "Quarter Cask", "Oloroso", "Amontillado Finish", "PX Cask", "Moscatel Finish", "Madeira Cask", "Rum Cask Finish",
    "Sauternes Finish", "Virgin Oak", "First Fill Bourbon", "Refill Hogshead", "Cask Strength", "Batch Strength",
    "Heavily Peated", "Unpeated", "Sherry Butt", "Double Wood", "Triple Wood", "Small Batch", "Founders Reserve",
    "Stillmans Dram", "Coastal Edition", "Harbour Release", "Moch", "Marsala Finish", "Tokaji Finish", "Cognac Cask",
    "Red Wine Cask", "Rioja Finish", "Chestnut Cask", "Mizunara Oak", "Burgundy Finish", "Calvados Cask"};
const int kAges[] = {0, 0, 8, 10, 12, 12, 15, 18, 21, 25};
const char* const kAgeWords[] = {"", "", "Eight", "Ten", "Twelve", "Twelve", "Fifteen", "Eighteen", "Twenty-One",
    "Twenty-Five"};
const char* const kStrengths[] = {"40%", "43%", "46%", "48.2%", "55.1%"};
const char* const kNotStocked[] = {"Limited Batch", "Festival Bottling", "Warehouse Tasting", "Private Cask"};

struct Spirit {
    QString bottler;
    QString distillery;
    int age = 0;
    QString expression;
    int vintage = 0;
    int bottled = 0;
    int cask = 0;
    QString strength;
};

Spirit spiritOf(int i)
{
    const QStringList& distilleries = builtInKnownDistilleries();
    const QStringList& bottlers = builtInIndependentBottlers();
    Spirit spirit;
    spirit.distillery = distilleries[(i * 7) % distilleries.size()];
    spirit.age = kAges[i % 10];
    spirit.expression = kExpressions[(i / 3) % kExpressions.size()];
    if (i % 5 == 0)
        spirit.vintage = 1988 + (i / 5) % 30;
    if (i % 15 == 0)
        spirit.bottled = spirit.vintage + 10 + i % 7;
    if (i % 13 == 0)
        spirit.cask = 100 + (i * 37) % 9000;
    if (i % 4 == 0)
        spirit.strength = QString::fromLatin1(kStrengths[(i / 4) % 5]);
    if (i % 6 == 0)
        spirit.bottler = bottlers[(i / 6) % bottlers.size()];
    return spirit;
}

QString shopTitleOf(int i)
{
    const Spirit s = spiritOf(i);
    QString title = s.distillery;
    if (s.age > 0)
        title += i % 11 == 0 ? u' ' + QString::fromLatin1(kAgeWords[i % 10]) + " Year Old" : QString(" %1 Year Old").arg(s.age);
    if (!s.expression.isEmpty())
        title += u' ' + s.expression;
    if (s.bottled)
        title += QString(" %1-%2").arg(s.vintage).arg(s.bottled);
    else if (s.vintage)
        title += QString(" %1 Vintage").arg(s.vintage);
    if (s.cask)
        title += QString(" Cask No. %1").arg(s.cask);
    if (!s.strength.isEmpty())
        title += u' ' + s.strength;
    title += i % 2 ? QStringLiteral(" Single Malt Scotch Whisky") : QStringLiteral(" Whisky");
    if (!s.bottler.isEmpty())
        title += QStringLiteral(" - ") + s.bottler;
    return title;
}

QString supplierNameOf(int i, const QString& size, bool stocked)
{
    const Spirit s = spiritOf(i);
    QString name = s.bottler.isEmpty() ? s.distillery : s.bottler + u' ' + s.distillery;
    if (s.age > 0)
        name += QString(i % 3 ? " %1yr" : " %1yo").arg(s.age);
    name += u' ' + (stocked ? s.expression : QString::fromLatin1(kNotStocked[i % 4]));
    if (s.bottled)
        name += QString(" Distilled %1 Bottled %2").arg(s.vintage).arg(s.bottled);
    else if (s.vintage)
        name += QString(" %1").arg(s.vintage);
    if (s.cask)
        name += QString(" #%1").arg(s.cask);
    if (!size.isEmpty())
        name += u' ' + size;
    if (!s.strength.isEmpty())
        name += u' ' + s.strength + " ABV";
    return name.simplified();
}

} // namespace

Catalogue spiritCatalogue(int count)
{
    Catalogue shop = syntheticCatalogue(count);
    for (int i = 0; i < shop.size(); ++i) {
        ShopifyProduct product = *shop[i];
        product.title = shopTitleOf(i);
        shop[i] = makeProductRecord(std::move(product));
    }
    return shop;
}

QList<SupplierProduct> supplierSpellings(const Catalogue& shop, const QString& supplierId, int count)
{
    QList<SupplierProduct> rows;
    rows.reserve(count);
    const qsizetype step = std::max<qsizetype>(1, shop.size() / count);
    for (int k = 0; k < count; ++k) {
        const int i = int((k * step + k % step) % shop.size());
        const ProductVariant& variant = shop[i]->variants.last();
        const QString size = variant.title == ProductVariant::kDefaultTitle ? QString() : variant.title;
        const bool stocked = k % 10 != 0;
        rows.append(SupplierProduct::create({.supplierId = supplierId,
            .priceListId = QStringLiteral("pl1"),
            .supplierName = supplierNameOf(i, size, stocked),
            .supplierCode = QStringLiteral("SP%1").arg(100000 + k),
            .price = 120.0 + k % 300,
            .packSize = 6}));
    }
    return rows;
}

QStringList invoiceNames(const QList<SupplierProduct>& rows, int count)
{
    QStringList names;
    const qsizetype step = std::max<qsizetype>(1, rows.size() / count);
    for (int k = 0; k < count; ++k) {
        QString name = rows[(k * step) % rows.size()].supplierName.toUpper();
        if (k % 3 == 0)
            name.remove(QStringLiteral(" 70CL"));
        names.append(name);
    }
    return names;
}

} // namespace bench
