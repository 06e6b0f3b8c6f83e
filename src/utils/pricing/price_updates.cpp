/*
 * Reads typed prices and margins, works out prices in pence, and makes the rows and texts of a
 * price change. selectedRows() narrows the table to the chosen rows; bulkPricedRows() then takes
 * each row's own suggestion, while customPricedRows() applies one typed price or margin to them
 * all. customPricePreview() uses the same conversions and lowest price as customPricedRows(), so
 * the two must change together.
 */
#include "utils/pricing/price_updates.h"

#include "utils/exact_decimal.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>
#include <cmath>

namespace ravelin::pricing {

namespace {

constexpr int kPreviewLines = 5;

QString plural(qsizetype count, const char* noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

std::optional<double> typedNumber(const QString& text)
{
    int digits = 0;
    int points = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// Goes through the exact decimal because multiplying a double by 100 can miss the penny: 1.15 ×
// 100 comes out just below 115.
std::optional<qint64> typedPricePence(double pounds)
{
    const std::optional<ExactDecimal> exact = exactDecimalOf(pounds);
    if (!exact)
        return std::nullopt;
    return exact->scaledTo(2);
}

std::optional<qint64> priceForMarginPence(std::optional<qint64> costTenThousandths, double marginPct)
{
    // The margin tests are written negated so that NaN, which fails every comparison, is refused
    // as well.
    if (!costTenThousandths || *costTenThousandths <= 0 || !(marginPct > 0) || !(marginPct < 100))
        return std::nullopt;
    // The margin as typed, exactly: m = n ÷ 10^s, so the price in pence is
    // cost × 12 × 10^s ÷ (10 × (100 × 10^s − n)), worked in 128 bits and rounded once.
    const std::optional<ExactDecimal> margin = exactDecimalOf(marginPct);
    if (!margin)
        return std::nullopt;
    const __int128 scale = margin->denominator();
    const __int128 rest = 100 * scale - margin->numerator;
    // Checked again on the exact margin, as the division below needs a denominator above 0.
    if (rest <= 0 || margin->numerator <= 0)
        return std::nullopt;
    // A cost of 100000 at 37.5 % has n = 375 and scale 10: 12000000 ÷ (10 × 625) gives 1920 pence.
    const __int128 numerator = __int128(*costTenThousandths) * 12 * scale;
    const __int128 denominator = 10 * rest;
    // Doubling both sides before adding the denominator rounds halves up in whole numbers.
    const __int128 price = (2 * numerator + denominator) / (2 * denominator);
    if (price < kLowestPricePence)
        return std::nullopt;
    // A price above the money rules' range is held at its top, whereas one below the lowest price
    // gives none.
    return qint64(std::min<__int128>(price, pence::kMost));
}

QList<PricingRow> selectedRows(
    const QList<PricingRow>& rows, const QList<qsizetype>& filtered, const QSet<QString>& selected, bool costRequired)
{
    QList<PricingRow> chosen;
    // The filtered list holds positions in rows and sets the order of the result; a selected row
    // that the filter hides is left out.
    for (qsizetype at : filtered) {
        const PricingRow& row = rows[at];
        if (selected.contains(row.variantId) && (!costRequired || row.suggestedPence()))
            chosen.append(row);
    }
    return chosen;
}

QString priceRowLabel(const PricingRow& row)
{
    return row.variantTitle.isEmpty() ? row.title : row.title + QStringLiteral(" — ") + row.variantTitle;
}

QString bulkConfirmText(const QList<PricingRow>& rows)
{
    const qsizetype n = rows.size();
    QString text = QStringLiteral("Set ") + plural(n, "variant") + QStringLiteral(" to their 30% margin suggested price?\n\n");
    QStringList lines;
    // Expects rows that have a suggestion, as selectedRows() gives when a cost is required. Seven
    // rows show five lines and "…and 2 more".
    for (qsizetype i = 0; i < std::min<qsizetype>(n, kPreviewLines); ++i)
        lines.append(QStringLiteral("• ") + priceRowLabel(rows[i]) + QStringLiteral(" → £") +
            money::decimals(rows[i].suggestedPence().value_or(0)));
    text += lines.join(QLatin1Char('\n'));
    if (n > kPreviewLines)
        text += QStringLiteral("\n…and ") + QString::number(n - kPreviewLines) + QStringLiteral(" more");
    return text;
}

bool customPriceApplies(bool isManual, std::optional<double> value)
{
    if (!value)
        return false;
    // A manual value is judged as a price in pounds, any other as a margin strictly between 0 and
    // 100.
    if (isManual) {
        const std::optional<qint64> price = typedPricePence(*value);
        return price && *price >= kLowestPricePence;
    }
    return *value > 0 && *value < 100;
}

QString customPricePreview(const PricingRow& row, bool isManual, std::optional<double> value)
{
    if (!customPriceApplies(isManual, value))
        return QStringLiteral("—");
    // The price has a value here, since customPriceApplies() has just found one.
    if (isManual)
        return money::pounds(*typedPricePence(*value));
    if (!row.hasCost())
        return QStringLiteral("no cost data");
    // A margin within range can still give no price, when the result falls below the lowest one
    // allowed.
    const std::optional<qint64> price = priceForMarginPence(row.costTenThousandths, *value);
    return price ? money::pounds(*price) : QStringLiteral("—");
}

QList<PricedRow> bulkPricedRows(const QList<PricingRow>& rows)
{
    QList<PricedRow> priced;
    // Rows without a suggestion are passed over, so the result can be shorter than the input.
    for (const PricingRow& row : rows)
        if (const std::optional<qint64> price = row.suggestedPence())
            priced.append({row, *price});
    return priced;
}

QList<PricedRow> customPricedRows(const QList<PricingRow>& rows, const CustomPriceChoice& choice)
{
    QList<PricedRow> priced;
    for (const PricingRow& row : rows) {
        // A manual price is the same for each row and needs no cost; a margin needs the row's
        // cost, and a row without one drops out.
        const std::optional<qint64> price = choice.isManual ? typedPricePence(choice.value)
                                                            : priceForMarginPence(row.costTenThousandths, choice.value);
        if (price && *price >= kLowestPricePence)
            priced.append({row, *price});
    }
    return priced;
}

QString priceUpdateMessage(int written, int asked, bool labelsQueued, const std::optional<QString>& failure)
{
    if (!failure)
        return plural(written, "price") + QStringLiteral(" updated");
    QString text = QStringLiteral("Update failed: ") + *failure;
    // With 3 of 10 written before the failure, the text adds how far it got and whether labels
    // were queued; with none written, the reason stands alone.
    if (written > 0)
        text += QStringLiteral(" (") + QString::number(written) + QStringLiteral(" of ") + QString::number(asked) +
            (labelsQueued ? QStringLiteral(" prices updated, their labels queued)")
                                                                   : QStringLiteral(" prices updated, no labels queued)"));
    return text;
}

} // namespace ravelin::pricing
