#include "screens/suppliers/alt_supplier_prices.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace ravelin;
using suppliers::AltSupplierPrices;

namespace {

SupplierProduct rowAt(double bottle)
{
    SupplierProduct row;
    row.supplierId = QStringLiteral("s1");
    row.price = bottle * 6;
    row.packSize = 6;
    return row;
}

AltSupplierInfo alt(const char* name, double bottle, std::optional<qint64> pack = std::nullopt)
{
    return {QString::fromUtf8(name), pack ? bottle * double(*pack) : bottle, bottle, pack};
}

TEST(AltSupplierPricesTest, NamesTheOtherSuppliersAndMarksTheCheapestWhenItBeatsThisRow)
{
    struct Case {
        const char* what;
        double own;
        QList<AltSupplierInfo> alternatives;
        QStringList texts;
        QList<bool> highlighted;
    };
    const QList<Case> cases{
        {"one cheaper, with its case", 10, {alt("Beta", 9.5, 6)}, {"Beta £9.50/btl (£57.00/cs6)"}, {true}},
        {"the same price is not cheaper", 10, {alt("Beta", 10)}, {"Beta £10.00/btl"}, {false}},
        {"two share the lowest price", 10, {alt("Beta", 8), alt("Gamma", 9), alt("Delta", 8)},
            {"Beta £8.00/btl", "Gamma £9.00/btl", "Delta £8.00/btl"}, {true, false, true}},
        {"all dearer", 7, {alt("Beta", 8), alt("Gamma", 9)}, {"Beta £8.00/btl", "Gamma £9.00/btl"}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AltSupplierPrices> line(AltSupplierPrices::make(rowAt(c.own), c.alternatives));
        ASSERT_TRUE(line);
        QStringList texts;
        QList<bool> highlighted;
        for (qsizetype i = 0; i < line->offers().size(); ++i) {
            texts.append(line->offers()[i]->text());
            highlighted.append(line->isHighlighted(i));
            EXPECT_EQ(line->offers()[i]->font().bold(), line->isHighlighted(i));
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_EQ(line->findChildren<QLabel*>().first()->text(), "Also from:");
    }
    EXPECT_EQ(AltSupplierPrices::make(rowAt(10), {}), nullptr);
}

} // namespace
