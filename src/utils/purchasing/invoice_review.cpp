/*
 * Works out what the review of an invoice import displays and which price updates it ticks,
 * without storing or writing anything itself. Text parsers turn typed input into checked numbers,
 * and the read functions derive costs, percentages and chips from an InvoiceLine. The functions
 * taking a non-const line edit it in place; what ties them to the read functions is the line's
 * overrides and its two update ticks. commitPlanLine counts those ticks as they stand at the call,
 * so its text has to be built again after an edit.
 */
#include "utils/purchasing/invoice_review.h"

#include "utils/money_text.h"
#include "utils/purchasing/stock_allocation.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ravelin {

namespace {

// Prices closer than this are one price; costs closer than reviewCostTolerance one cost.
constexpr double kReviewChipTolerance = 0.005;
constexpr double kReviewCostTolerance = 0.001;
// In pounds: a smaller rise in selling price is left unticked unless small rises are applied.
constexpr double kSmallRise = 0.25;

// Appends a bare "s" for every count but 1, zero included, so the word passed must have a regular
// plural.
QString reviewPlural(qsizetype count, const QString& word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// False when either value is missing: without a reference there is no change to report. The
// direction does not matter, so a fall counts as much as a rise.
bool differs(const std::optional<double>& a, const std::optional<double>& b)
{
    return a && b && std::abs(*a - *b) > kReviewCostTolerance;
}

} // namespace

QList<SupplierOrder> offeredPurchaseOrders(const QList<SupplierOrder>& orders, const QString& supplierId)
{
    QList<SupplierOrder> offered;
    for (const SupplierOrder& order : orders) {
        if (order.supplierId == supplierId && order.status == SupplierOrderStatus::sent)
            offered.append(order);
    }
    // The stable sort leaves orders with the same creation time in the order they came in.
    std::stable_sort(offered.begin(), offered.end(),
        [](const SupplierOrder& a, const SupplierOrder& b) { return a.createdAt > b.createdAt; });
    return offered;
}

QString purchaseOrderLabel(const SupplierOrder& order)
{
    return order.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" \u2014 ")
        + QString::number(order.lines.size()) + QStringLiteral(" lines");
}

// The match is exact and case-sensitive, so "P25" gives p50 as any unknown text does.
pricing::RoundMode invoiceRoundMode(const QString& setting)
{
    if (setting == QLatin1String("none"))
        return pricing::RoundMode::none;
    if (setting == QLatin1String("p25"))
        return pricing::RoundMode::p25;
    if (setting == QLatin1String("p1"))
        return pricing::RoundMode::p1;
    return pricing::RoundMode::p50;
}

std::optional<double> readTypedPrice(const QString& text)
{
    // Accepts "12", "12." and ".5"; a sign, an exponent, a comma or a currency symbol makes the
    // text invalid.
    static const QRegularExpression kDecimal(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!kDecimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Whole pence: the price as it will be written.
    if (!ok || !std::isfinite(value) || value > 1e9)
        return std::nullopt;
    // Rounding comes before the zero test, so "0.004" becomes 0 and is refused, while "0.006"
    // becomes 0.01. The upper limit above keeps the pence well within the range of llround.
    const double pounds = double(std::llround(value * 100)) / 100;
    if (pounds <= 0)
        return std::nullopt;
    return pounds;
}

std::optional<qint64> readTypedPackSize(const QString& text)
{
    // Six digits at most, so the conversion below cannot overflow; "0" passes here and is refused
    // by the range test.
    static const QRegularExpression kDigits(QStringLiteral("^\\d{1,6}$"));
    const QString trimmed = text.trimmed();
    if (!kDigits.match(trimmed).hasMatch())
        return std::nullopt;
    const qint64 value = trimmed.toLongLong();
    if (value < 1)
        return std::nullopt;
    return value;
}

bool isPriceReviewLine(const InvoiceLine& line)
{
    return isLinkedLine(line) && (line.hasPriceChange() || line.sellPriceExceedsRrp || line.proposedExceedsRrp);
}

std::optional<double> reviewOldCost(const InvoiceLine& line)
{
    if (line.referencePerBottleCost)
        return line.referencePerBottleCost;
    if (line.referenceCaseCost)
        return line.referenceCaseCost;
    if (line.catalogueMatch)
        return line.catalogueMatch->price;
    return std::nullopt;
}

double reviewNewCost(const InvoiceLine& line)
{
    if (line.overrideCostPrice)
        return *line.overrideCostPrice;
    return line.effectivePerBottleCost().value_or(line.casePrice);
}

QString reviewDeltaText(const InvoiceLine& line)
{
    const std::optional<double> old = reviewOldCost(line);
    // Guards the division. With an old cost of 8 and a new one of 10 the result is 2 / 8 * 100, a
    // change of 25 percent.
    if (!old || *old <= 0)
        return QStringLiteral("\u2014");
    return money::fixed((reviewNewCost(line) - *old) / *old * 100, 1);
}

std::optional<double> reviewProposedSell(const InvoiceLine& line, pricing::RoundMode mode)
{
    // Returned without rounding, since pickSellPrice has already rounded the override it stores.
    if (line.overrideSellPrice)
        return line.overrideSellPrice;
    const std::optional<double> proposed = line.effectiveProposedSellPrice();
    if (!proposed)
        return std::nullopt;
    return pricing::roundPrice(mode, *proposed);
}

QString SellChip::label() const { return name + QStringLiteral(" \u00a3") + money::fixed(amount, 2); }

QList<SellChip> sellChips(const InvoiceLine& line, pricing::RoundMode mode)
{
    QList<SellChip> chips;
    auto add = [&](const QString& name, std::optional<double> amount) {
        if (!amount)
            return;
        // Compared within half a penny because both are doubles. Chips with equal amounts are all
        // marked together.
        const bool marked = line.overrideSellPrice && std::abs(*line.overrideSellPrice - *amount) < kReviewChipTolerance;
        chips.append({name, *amount, marked});
    };
    const auto rounded = [mode](std::optional<double> price) -> std::optional<double> {
        if (!price)
            return std::nullopt;
        return pricing::roundPrice(mode, *price);
    };
    add(QStringLiteral("Margin"), rounded(line.marginPreservingSell()));
    add(QStringLiteral("30%"), rounded(line.thirtyPctMarginSell()));
    add(QStringLiteral("RRP"), line.effectiveRrp);
    return chips;
}

// The override is stored whatever happens to the tick. With a current price of 20.00, a pick of
// 20.50 is ticked, 20.20 is ticked when small rises apply, and 20.00 or less is unticked.
void pickSellPrice(InvoiceLine& line, double price, pricing::RoundMode mode, bool applySmallRises)
{
    const double picked = pricing::roundPrice(mode, price);
    line.overrideSellPrice = picked;
    if (!line.currentSellPrice) {
        line.updateSellPrice = true;
        return;
    }
    const double rise = picked - *line.currentSellPrice;
    const bool ignoredSmallRise = !applySmallRises && rise > 0 && rise < kSmallRise;
    line.updateSellPrice = rise > 0 && !ignoredSmallRise;
}

void clearSellOverride(InvoiceLine& line)
{
    line.overrideSellPrice.reset();
    line.updateSellPrice = false;
}

// The override is stored first because the effective figures are read after it. The sell tick
// needs the cost tick as well as a proposal that differs from the current price; neither the sell
// override nor the small-rise rule is consulted.
void correctPackSize(InvoiceLine& line, std::optional<qint64> packSize)
{
    line.packSizeOverride = packSize;
    line.updateCostPrice = differs(line.effectivePerBottleCost(), line.referencePerBottleCost);
    line.updateSellPrice = line.updateCostPrice && differs(line.effectiveProposedSellPrice(), line.currentSellPrice);
}

void selectAllReview(InvoiceLine& line, pricing::RoundMode mode, bool applySmallRises)
{
    // Leaves both ticks as they were, so a flagged cost change has to be decided line by line.
    if (line.costChangeFlagged)
        return;
    line.updateCostPrice = line.hasPriceChange();
    // An existing override skips the rise test of pickSellPrice, so a price below the current one
    // is ticked too.
    if (line.overrideSellPrice) {
        line.updateSellPrice = true;
        return;
    }
    // Tried in order: the margin-keeping price, the proposed price, the current price. With none
    // of them the sell tick keeps its earlier value.
    std::optional<double> target = line.marginPreservingSell();
    if (!target)
        target = line.proposedSellPrice ? line.proposedSellPrice : line.currentSellPrice;
    if (target)
        pickSellPrice(line, *target, mode, applySmallRises);
}

bool addToCatalogueTick(const QMap<QString, bool>& ticks, const QString& productName)
{
    // Ticks are keyed by product name, so lines with the same name share one.
    return ticks.value(productName, true);
}

QString productsToCreateText(qsizetype ticked, const QString& supplierName)
{
    return reviewPlural(ticked, QStringLiteral("product")) + QStringLiteral(" will be created and stocked for ")
        + supplierName + QLatin1Char('.');
}

// Counts lines, not distinct products. A linked line with both price ticks adds one price update,
// and one stock line as well if it is received. That line plus an unlinked, unticked and
// unreceived one gives "1 price update · 1 stock line · 1 skipped".
QString commitPlanLine(const QList<InvoiceLine>& lines, const QMap<QString, bool>& addToCatalogue)
{
    qsizetype prices = 0, stock = 0, created = 0, skipped = 0;
    for (const InvoiceLine& line : lines) {
        const bool linked = isLinkedLine(line);
        if (linked && (line.updateCostPrice || line.updateSellPrice))
            ++prices;
        if (line.receiveStock)
            ++stock;
        if (!linked)
            ++(addToCatalogueTick(addToCatalogue, line.productName) ? created : skipped);
    }
    QString text = reviewPlural(prices, QStringLiteral("price update")) + QStringLiteral(" \u00b7 ")
        + reviewPlural(stock, QStringLiteral("stock line"));
    if (created >= 1)
        text += QStringLiteral(" \u00b7 ") + reviewPlural(created, QStringLiteral("new product"));
    if (skipped >= 1)
        text += QStringLiteral(" \u00b7 %1 skipped").arg(skipped);
    return text;
}

QString unconfirmedQuantitiesText(const QList<InvoiceLine>& lines)
{
    // Caps the list so the dialog stays readable: 10 waiting lines give 8 bullets and "and 2
    // more", while exactly 8 give no closing line.
    constexpr qsizetype kNamed = 8;
    QStringList names;
    for (const InvoiceLine& line : lines) {
        if (needsQtyAttention(line))
            names.append(line.productName);
    }
    if (names.isEmpty())
        return {};
    QString text = QString::number(names.size()) + (names.size() == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
        + QStringLiteral(" still need a quantity confirmed on the Stock Receipt step (the quantity could not be read "
                         "cleanly from the invoice). Enter each quantity \u2014 set 0 to receive none \u2014 then commit "
                         "again:\n\n");
    QStringList shown;
    for (qsizetype i = 0; i < std::min(kNamed, names.size()); ++i)
        shown.append(QStringLiteral("\u2022 ") + names.at(i));
    text += shown.join(QLatin1Char('\n'));
    if (names.size() > kNamed)
        text += QStringLiteral("\n\u2026and %1 more").arg(names.size() - kNamed);
    return text;
}

} // namespace ravelin
