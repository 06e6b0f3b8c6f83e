#include "utils/pricing/price_updates.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

PricingRow row(const QString& id, std::optional<qint64> costTenThousandths, qint64 pricePence = 1500,
    const QString& variantTitle = {})
{
    PricingRow r;
    r.productId = QStringLiteral("p-") + id;
    r.variantId = id;
    r.title = QStringLiteral("Gin ") + id;
    r.variantTitle = variantTitle;
    r.costTenThousandths = costTenThousandths;
    r.pricePence = pricePence;
    return r;
}

} // namespace

TEST(PriceUpdates, TypedNumbersTakeDigitsAndOnePointOnly)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"30", 30}, {"30.0", 30}, {"19.5", 19.5}, {".5", 0.5}, {"7.", 7}, {"0", 0}, {"", std::nullopt},
        {".", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt}, {"1.2.3", std::nullopt},
        {" 5", std::nullopt}, {"0x10", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(typedNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PriceUpdates, DialogPreviewAndApplyFollowTheTypedValue)
{
    const PricingRow costed = row(QStringLiteral("a"), 100'000); // cost 10.00
    const PricingRow uncosted = row(QStringLiteral("b"), std::nullopt);
    const struct {
        bool manual;
        const char* text;
        bool applies;
        const char* preview;
    } cases[] = {{false, "30", true, "£17.14"}, {false, "30.0", true, "£17.14"}, {false, "100", false, "—"},
        {false, "0", false, "—"}, {false, "abc", false, "—"}, {false, "1e3", false, "—"}, {false, "nan", false, "—"},
        {false, "-5", false, "—"}, {true, "19.5", true, "£19.50"}, {true, "0", false, "—"}, {true, "150", true, "£150.00"},
        {true, "1e3", false, "—"}};
    for (const auto& c : cases) {
        const std::optional<double> value = typedNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(customPriceApplies(c.manual, value), c.applies) << c.text;
        EXPECT_EQ(customPricePreview(costed, c.manual, value), QString::fromUtf8(c.preview)) << c.text;
    }
    EXPECT_EQ(customPricePreview(uncosted, false, 30.0), QStringLiteral("no cost data"));
    EXPECT_EQ(customPricePreview(uncosted, true, 19.5), QStringLiteral("£19.50"));
}

TEST(PriceUpdates, CustomPricesSkipRowsWithoutCostOnlyByMargin)
{
    const QList<PricingRow> rows{row(QStringLiteral("a"), 100'000), row(QStringLiteral("b"), std::nullopt)};
    const QList<PricedRow> byMargin = customPricedRows(rows, {false, 30});
    ASSERT_EQ(byMargin.size(), 1);
    EXPECT_EQ(byMargin[0].pricePence, 1714);
    const QList<PricedRow> manual = customPricedRows(rows, {true, 19.5});
    ASSERT_EQ(manual.size(), 2);
    EXPECT_EQ(manual[0].pricePence, 1950);
    EXPECT_EQ(manual[1].pricePence, 1950);
    const QList<PricedRow> bulk = bulkPricedRows(rows);
    ASSERT_EQ(bulk.size(), 1);
    EXPECT_EQ(bulk[0].pricePence, 1714);
}

TEST(PriceUpdates, SelectionKeepsFilteredSelectedRowsInListOrder)
{
    const QList<PricingRow> rows{row(QStringLiteral("a"), 100'000), row(QStringLiteral("b"), std::nullopt),
        row(QStringLiteral("c"), 50'000), row(QStringLiteral("d"), 50'000)};
    const QSet<QString> selected{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")};
    const QList<qsizetype> filtered{0, 1, 2}; // "d" is hidden by a filter
    const auto ids = [](const QList<PricingRow>& chosen) {
        QStringList out;
        for (const PricingRow& r : chosen)
            out.append(r.variantId);
        return out;
    };
    EXPECT_EQ(ids(selectedRows(rows, filtered, selected, true)), QStringList{QStringLiteral("a")});
    EXPECT_EQ(ids(selectedRows(rows, filtered, selected, false)), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(PriceUpdates, ConfirmationListsFiveLinesThenHowManyMore)
{
    QList<PricingRow> rows;
    for (int i = 0; i < 7; ++i)
        rows.append(row(QString::number(i), 100'000, 1500, i == 0 ? QStringLiteral("70cl") : QString()));
    const QString text = bulkConfirmText(rows);
    EXPECT_EQ(text,
        QStringLiteral("Set 7 variants to their 30% margin suggested price?\n\n"
                       "• Gin 0 — 70cl → £17.14\n• Gin 1 → £17.14\n• Gin 2 → £17.14\n• Gin 3 → £17.14\n"
                       "• Gin 4 → £17.14\n…and 2 more"));
    EXPECT_EQ(bulkConfirmText(rows.mid(0, 1)),
        QStringLiteral("Set 1 variant to their 30% margin suggested price?\n\n• Gin 0 — 70cl → £17.14"));
}

TEST(PriceUpdates, MessagesCountWhatWasWritten)
{
    EXPECT_EQ(priceUpdateMessage(7, 7, true, std::nullopt), QStringLiteral("7 prices updated"));
    EXPECT_EQ(priceUpdateMessage(1, 1, true, std::nullopt), QStringLiteral("1 price updated"));
    EXPECT_EQ(priceUpdateMessage(2, 5, true, QStringLiteral("Price update failed: refused")),
        QStringLiteral("Update failed: Price update failed: refused (2 of 5 prices updated, their labels queued)"));
    EXPECT_EQ(priceUpdateMessage(0, 5, false, QStringLiteral("Not connected to Shopify")),
        QStringLiteral("Update failed: Not connected to Shopify"));
    EXPECT_EQ(priceUpdateMessage(1, 1, false, QStringLiteral("refused")),
        QStringLiteral("Update failed: refused (1 of 1 prices updated, no labels queued)"));
}
