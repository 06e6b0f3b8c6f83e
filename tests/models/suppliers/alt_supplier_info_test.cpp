#include "models/suppliers/alt_supplier_info.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

AltSupplierInfo alt(const char* name, double bottle, std::optional<qint64> pack = std::nullopt)
{
    return {QString::fromUtf8(name), pack ? bottle * double(*pack) : bottle, bottle, pack};
}

TEST(AltSupplierInfoTest, NamesTheOtherSuppliersAndMarksTheCheapestWhenItBeatsThisRow)
{
    struct Case {
        const char* what;
        double own;
        QList<AltSupplierInfo> alternatives;
        QStringList texts;
        QList<bool> highlighted;
        std::optional<QString> cheaper;
    };
    const QList<Case> cases{
        {"one cheaper, with its case", 10, {alt("Beta", 9.5, 6)}, {"Beta £9.50/btl (£57.00/cs6)"}, {true}, "Beta"},
        {"the same price is not cheaper", 10, {alt("Beta", 10)}, {"Beta £10.00/btl"}, {false}, std::nullopt},
        {"two share the lowest price: the first is the cheaper one", 10,
            {alt("Beta", 8), alt("Gamma", 9), alt("Delta", 8)}, {"Beta £8.00/btl", "Gamma £9.00/btl", "Delta £8.00/btl"},
            {true, false, true}, "Beta"},
        {"all dearer", 7, {alt("Beta", 8), alt("Gamma", 9)}, {"Beta £8.00/btl", "Gamma £9.00/btl"}, {false, false},
            std::nullopt},
        {"a price of four figures without a separator", 1500, {alt("Beta", 1234.5)}, {"Beta £1234.50/btl"}, {true},
            "Beta"},
        {"none", 10, {}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList texts;
        for (const AltSupplierInfo& offer : c.alternatives)
            texts.append(altSupplierText(offer));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(offersBeating(c.own, c.alternatives), c.highlighted);
        const std::optional<AltSupplierInfo> cheaper = cheaperOffer(c.own, c.alternatives);
        EXPECT_EQ(cheaper ? std::optional<QString>(cheaper->supplierName) : std::nullopt, c.cheaper);
    }
}

} // namespace
