#include "widgets/price_range_filter.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace ravelin::ui;

namespace {

TEST(PriceRangeFilter, BoundsAreWrittenShortestAndReadLeniently)
{
    const struct {
        const char* name;
        std::optional<double> bound;
        const char* text;
    } written[] = {
        {"none", std::nullopt, ""},
        {"whole", 12.0, "12"},
        {"half", 12.5, "12.5"},
        {"pence", 0.05, "0.05"},
    };
    for (const auto& row : written)
        EXPECT_EQ(priceBoundText(row.bound), QString::fromLatin1(row.text)) << row.name;

    const struct {
        const char* name;
        const char* text;
        std::optional<double> bound;
    } read[] = {
        {"empty", "", std::nullopt},
        {"blanks", "  ", std::nullopt},
        {"padded", " 12.50 ", 12.5},
        {"two points", "1.2.3", std::nullopt},
        {"a lone point", ".", std::nullopt},
    };
    for (const auto& row : read)
        EXPECT_EQ(readPriceBound(QString::fromLatin1(row.text)), row.bound) << row.name;
}

struct Filter {
    PriceRangeFilter control{PriceRange{PriceBasis::Selling, 10.0, std::nullopt}};
    QSignalSpy spy{&control, &PriceRangeFilter::changed};
    QLineEdit* min = control.findChild<QLineEdit*>("priceMin");
    QLineEdit* max = control.findChild<QLineEdit*>("priceMax");

    PriceRange last() const { return spy.last().at(0).value<PriceRange>(); }
};

TEST(PriceRangeFilter, TypingEmitsTheWholeBandAndDropsLetters)
{
    Filter f;
    ASSERT_TRUE(f.min && f.max);
    EXPECT_EQ(f.min->text(), "10");

    QTest::keyClicks(f.max, "5a");
    EXPECT_EQ(f.max->text(), "5") << "letters never appear";
    EXPECT_EQ(f.last(), (PriceRange{PriceBasis::Selling, 10.0, 5.0})) << "a minimum above the maximum is passed on as it is";

    QTest::keyClicks(f.max, ".5.");
    EXPECT_EQ(f.max->text(), "5.5.");
    EXPECT_EQ(f.last().max, std::nullopt) << "a second point reads as no bound until mended";

    f.min->selectAll();
    QTest::keyClick(f.min, Qt::Key_Backspace);
    EXPECT_EQ(f.last().min, std::nullopt) << "an emptied box gives no bound";

    f.control.findChildren<QToolButton*>().at(1)->click();
    EXPECT_EQ(f.last().basis, PriceBasis::Cost);
}

TEST(PriceRangeFilter, AnEchoKeepsTheTextAndAClearEmptiesIt)
{
    Filter f;
    f.max->setFocus();
    QTest::keyClicks(f.max, "12.50");
    f.control.setRange(f.last());
    EXPECT_EQ(f.max->text(), "12.50") << "12.5 echoed back leaves the typed text alone";

    f.control.setRange({PriceBasis::Cost, std::nullopt, std::nullopt});
    EXPECT_EQ(f.min->text(), "");
    EXPECT_EQ(f.max->text(), "");
    EXPECT_EQ(f.control.range(), (PriceRange{PriceBasis::Cost, std::nullopt, std::nullopt}));
}

} // namespace
