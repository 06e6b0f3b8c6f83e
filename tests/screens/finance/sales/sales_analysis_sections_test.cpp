/*
 * Checks the sales analysis charts and sections at three levels. The charts and bodies are first
 * built straight from hand-made figures, with no container, and are judged by bar heights in
 * pixels, label texts, tool tips and painted pixels. The sections are then run against a signed-in
 * container, where the dashboard tile and the year-on-year section follow one shared period and
 * the hourly sales are not read until their section opens. Several widgets build their contents
 * over later turns of the event loop, so those tests check the first state at once and then wait
 * for the last piece to appear. Money is in pence throughout, and weekdays count from Monday as 1.
 */
#include "screens/dashboard/dashboard_sales_tiles.h"
#include "screens/dashboard/sales_comparison_chart.h"
#include "screens/finance/sales/day_of_week_section.h"
#include "screens/finance/sales/finance_sales_history_screen.h"
#include "screens/finance/sales/time_of_day_section.h"
#include "screens/finance/sales/year_on_year_section.h"

#include "design/widgets/theme.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "providers/platform_providers.h"
#include "providers/sales/hourly_sales_provider.h"
#include "providers/sales/sales_comparison_provider.h"
#include "support/core/signed_in_store.h"
#include "support/shown_tool_tip.h"
#include "support/wait.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::sales;
using test::processUntil;

namespace {

// Collects labels at any depth, hidden ones included, and skips empty ones. The list follows the
// order of the child widgets, which the weekday test relies on when it compares positions.
QStringList analysisTexts(const QWidget* under)
{
    QStringList texts;
    for (const QLabel* label : under->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

bool analysisShows(const QWidget* under, const QString& text) { return analysisTexts(under).contains(text); }

// Returns the first label with exactly this text, or null, which the two helpers for bold and tint
// accept.
QLabel* analysisLabel(const QWidget* under, const QString& text)
{
    for (QLabel* label : under->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The widget drawn offscreen has something other than its top-left colour in the rectangle.
bool analysisPaints(QWidget* widget, const QRect& area)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

bool analysisBold(const QLabel* label) { return label && label->font().bold(); }
// The colour is read as the name kept in the label's "tint" property, not from its palette, so
// callers compare it with QColor::name().
QString analysisTint(const QLabel* label) { return label ? label->property("tint").toString() : QString(); }

// Takes one pair per weekday, Monday first: the pence taken over the whole range and the number of
// such days in it. The average shown is the one divided by the other, so {3 * 30000, 3} means £300
// a day.
DowBreakdown analysisDow(QList<std::pair<qint64, int>> totalsAndDays)
{
    DowBreakdown breakdown;
    int weekday = 1;
    for (const auto& [total, days] : totalsAndDays)
        breakdown.stats.append(DowStat{weekday++, total, days, 0});
    return breakdown;
}

// Builds all 24 hours from a sparse map of hour to pence and number of sales. An hour missing from
// the map gets a zero pair, so callers name just the hours that sold.
QList<HourStat> analysisHours(int days, QMap<int, std::pair<qint64, int>> sold)
{
    QList<HourStat> hours;
    for (int h = 0; h < 24; ++h)
        hours.append(HourStat{h, sold.value(h).first, sold.value(h).second, days});
    return hours;
}

} // namespace

TEST(ComparisonChartPicture, BarsAreScaledToTheTallestWithAMinimumAndNoBarForAMissingRecord)
{
    SalesComparison comparison;
    comparison.current = {{QDate(2025, 5, 1), QDate(2025, 5, 3)}, 100003, 3};
    // Last year's range starts on 2 May so that both begin on a Thursday. It holds records for 2
    // of the 3 days, which leads to the partial-record sentence checked at the end.
    comparison.prior = {{QDate(2024, 5, 2), QDate(2024, 5, 4)}, 50000, 2};
    comparison.buckets = {{"1", 100000, 50000}, {"2", 2, 0}, {"3", 1, std::nullopt}};
    for (const bool compact : {false, true}) {
        SalesComparisonChart chart(comparison, compact);
        chart.resize(400, 300);
        ComparisonBars* bars = chart.bars();
        ASSERT_NE(bars, nullptr);
        const int tallest = compact ? 64 : 110;
        // A pair holds last year's height first, then this year's. The largest bucket value,
        // 100,000, takes the full height, so 50,000 takes half: 55 of 110 pixels, or 32 of 64 when
        // compact.
        EXPECT_EQ(bars->barHeights(0), qMakePair(std::optional<int>(tallest / 2), tallest));
        EXPECT_EQ(bars->barHeights(1), qMakePair(std::optional<int>(0), 2)) << "a tiny day still shows; £0 is a bar of 0";
        EXPECT_EQ(bars->barHeights(2).first, std::nullopt);
        // One column is last year's bar, a gap of 2, this year's bar and the space before the next
        // column: 28 pixels in full, 19 when compact. The third day therefore starts at 56 or 38,
        // and its bar for this year one bar width and 2 pixels further on.
        const int column = compact ? 7 + 2 + 7 + 3 : 10 + 2 + 10 + 6;
        const int barWidth = compact ? 7 : 10;
        EXPECT_TRUE(analysisPaints(bars, QRect(0, tallest - 4, barWidth, 4))) << "last year's bar of the first day";
        EXPECT_FALSE(analysisPaints(bars, QRect(2 * column + 1, 0, barWidth - 2, tallest))) << "no record, no bar";
        EXPECT_TRUE(analysisPaints(bars, QRect(2 * column + barWidth + 2, tallest - 2, barWidth, 2)));
    }
    SalesComparisonChart full(comparison, false);
    // The bars are drawn once and copied after; a new palette draws them afresh.
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QPalette tint = full.bars()->palette();
        tint.setColor(QPalette::Highlight, colour);
        full.bars()->setPalette(tint);
        // This year's first bar covers x from 12 to 21 over the full 110 pixels, so (16, 60) lies
        // well inside it. The second colour matters most: a picture kept from the first pass would
        // still be red.
        EXPECT_EQ(full.bars()->grab().toImage().pixelColor(16, 60), colour) << "this year's bar of the first day";
    }
    EXPECT_TRUE(full.shownTexts().contains("Last year is only partly recorded, so the comparison covers 2 of 3 days."));
    EXPECT_TRUE(full.shownTexts().contains("peak £1,000"));
}

TEST(DowChartPicture, AveragesShareOneScaleAndTheSeasonalTableShowsTheSeasonsHeld)
{
    // Shop: Saturday the best at £300 a day but over only 3 days; Sunday none in range.
    const DowBreakdown shop = analysisDow({{52 * 10000, 52}, {52 * 10000, 52}, {52 * 10000, 52}, {52 * 10000, 52},
        {52 * 10000, 52}, {3 * 30000, 3}, {0, 0}});
    // Online has £1 a day on Monday and £150 on Saturday. Against the shop's £300 those are 0.32
    // and 48 of 96 pixels, and the first is lifted to the minimum of 2. Tuesday's true zero stays
    // at 0.
    const DowBreakdown online = analysisDow({{52 * 100, 52}, {0, 52}, {0, 52}, {0, 52}, {0, 52}, {3 * 15000, 3}, {0, 0}});
    QList<SeasonalDowRow> rows;
    for (int w = 1; w <= 7; ++w)
        rows.append(SeasonalDowRow{w, {{Season::festive, 100000}, {Season::rest, 50000}}});
    // Tuesday's uplift is 70,000 / 50,000 = 1.4, while the untouched rows have 100,000 / 50,000 =
    // 2.0. Wednesday has no festive average, so it has nothing to divide.
    rows[1].averagesPence = {{Season::festive, 70000}, {Season::rest, 50000}};
    rows[2].averagesPence = {{Season::rest, 50000}};
    SalesByDowChart chart(shop, online, rows);
    chart.resize(700, 600);
    ASSERT_EQ(chart.bars().size(), 7);
    EXPECT_EQ(chart.bars()[5]->shopHeight(), 96);
    EXPECT_EQ(chart.bars()[5]->onlineHeight(), 48);
    EXPECT_EQ(chart.bars()[0]->onlineHeight(), 2) << "£1 a day against £300 still shows";
    EXPECT_EQ(chart.bars()[1]->onlineHeight(), 0);
    EXPECT_EQ(test::shownToolTip(chart.bars()[5]->tipAt(QPoint(4, 50))), "Saturday\n£300 average\nover 3 days");
    EXPECT_TRUE(analysisPaints(chart.bars()[5], QRect(0, 0, 16, 96)));
    EXPECT_FALSE(analysisPaints(chart.bars()[6], QRect(0, 0, 35, 96)));
    const QStringList texts = analysisTexts(&chart);
    EXPECT_TRUE(texts.contains("\u2014")) << "Sunday has no days";
    EXPECT_TRUE(texts.contains("no data"));
    EXPECT_TRUE(texts.contains("52d"));
    // A weekday seen just 3 times gets a warning sign and the error colour beside its count,
    // unlike those with 52 days, since its average rests on so little.
    QLabel* three = analysisLabel(&chart, "\u26a0 3d");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(analysisTint(three), design::errorColour(chart.palette()).name());
    EXPECT_TRUE(texts.contains("£450")) << "the combined average of Saturday";
    for (const char* heading : {"Day", "Festive", "Rest", "Festive uplift"})
        EXPECT_TRUE(texts.contains(heading)) << heading;
    EXPECT_FALSE(texts.contains("Summer"));
    QLabel* doubled = analysisLabel(&chart, "2.0\u00d7");
    ASSERT_NE(doubled, nullptr);
    // A doubling is stressed with bold and the highlight colour; an uplift of 1.4 is not bold.
    EXPECT_TRUE(analysisBold(doubled));
    EXPECT_EQ(analysisTint(doubled), chart.palette().color(QPalette::Highlight).name());
    EXPECT_FALSE(analysisBold(analysisLabel(&chart, "1.4\u00d7")));

    // March to May only: "Rest" alone, no uplift.
    QList<SeasonalDowRow> spring;
    for (int w = 1; w <= 7; ++w)
        spring.append(SeasonalDowRow{w, {{Season::rest, 100}}});
    SalesByDowChart springChart(shop, online, spring);
    EXPECT_TRUE(analysisShows(&springChart, "Rest"));
    EXPECT_FALSE(analysisShows(&springChart, "Festive uplift"));
    // Seven rows without any averages are treated as no history, so a sentence takes the place of
    // the table.
    SalesByDowChart empty(shop, online, QList<SeasonalDowRow>(7));
    EXPECT_TRUE(analysisShows(&empty, "Not enough history for a seasonal comparison yet."));
}

TEST(DowBodyView, TheRangeSharesAndACautiousBestDay)
{
    // Saturday averages 90,000 / 3 = £300 against £30 on Friday and Sunday, so it is the best day,
    // but 3 days are few enough for the caution and the error colour.
    const DowBreakdown shop = analysisDow({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {3000, 1}, {90000, 3}, {3000, 1}});
    DowView view;
    view.channel = DowChannel::shop;
    view.range = DowRange{QDateTime(QDate(2025, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 5, 31), QTime(0, 0))};
    view.shopVsOnline = ShopVsOnline{analysisDow({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 3}, {0, 1}}), shop};
    view.breakdown = shop;
    view.shares = ChannelShares{0.25, 0.75};
    DowBody body(view);
    EXPECT_TRUE(analysisShows(&body, "1 Mar 2025 \u2013 31 May 2025  \u00b7  shop 75% / online 25%"));
    QLabel* best = analysisLabel(&body, "Best shop day: Saturday (only 3 so far \u2014 treat with caution)");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(analysisTint(best), design::errorColour(body.palette()).name());
    EXPECT_EQ(body.chart()->bars().size(), 7);

    // A view without a breakdown counts as still loading.
    DowBody loading(DowView{});
    EXPECT_TRUE(analysisShows(&loading, "Reading sales by channel\u2026"));
}

TEST(HourChartPicture, BarsSpanTheOpeningWindowAndTakingsWithTheirMinima)
{
    // One day; open 9 to 5; takings at 7am (outside), 10am (£0.40) and 1pm (£44).
    const QList<HourStat> hours = analysisHours(1, {{7, {500, 1}}, {10, {40, 1}}, {13, {4400, 12}}});
    // The window is in minutes after midnight with the closing time first: 1020 is 5pm and 540 is
    // 9am. The flag between them says whether the shop opens at all.
    const OpenWindow nineToFive{1020, true, 540};
    SalesByHourChart chart(hours, nineToFive, true);
    chart.resize(900, 300);
    // The bars run from the earlier of the first sale and opening to the later of the last sale
    // and the last open hour. Here that is 7am to 4pm, as the hour from 5pm is already closed, so
    // bar i stands for hour 7 + i.
    ASSERT_EQ(chart.bars().size(), 10) << "7am to 4pm";
    // 500 of the tallest 4,400 pence is 12.5 of 110 pixels, rounded up to 13. The £0.40 hour would
    // get 1 pixel and is raised to 3, one more than an open hour that took nothing.
    EXPECT_EQ(chart.bars()[0]->barHeight(), 13);
    EXPECT_FALSE(chart.bars()[0]->isOpenHour());
    EXPECT_EQ(chart.bars()[3]->barHeight(), 3) << "£0.40 is above nothing";
    EXPECT_EQ(chart.bars()[4]->barHeight(), 2) << "an open hour without a sale";
    EXPECT_EQ(chart.bars()[6]->barHeight(), 110);
    EXPECT_TRUE(analysisPaints(chart.bars()[6], QRect(0, 0, 26, 110)));
    const QStringList texts = analysisTexts(&chart);
    for (const char* text : {"Shop open", "Outside opening hours", "average per day", "£0", "\u2014", "£44", "12", "7am", "4pm"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(test::shownToolTip(chart.bars()[6]->toolTip()),
        "1pm\u20132pm\nShop open\n£44 average\n12.0 sales/day \u00b7 £4 average sale\nover 1 day");
    EXPECT_EQ(test::shownToolTip(chart.bars()[4]->toolTip()), "11am\u201312pm\nShop open\n£0 average\nNo sales\nover 1 day");
    // Below ten a day one decimal is kept, from ten on none: 123 / 10 = 12.3 gives "12". The
    // choice is made before rounding, so 996 / 100 = 9.96 still keeps its decimal and becomes
    // "10.0".
    EXPECT_EQ(salesPerDayText(HourStat{9, 1, 123, 10}), "12");
    EXPECT_EQ(salesPerDayText(HourStat{9, 1, 996, 100}), "10.0");

    // On a closed day the times in the window are ignored, so the bars span just the hours with
    // sales, 7am to 1pm.
    SalesByHourChart closed(hours, OpenWindow{1020, false, 540}, false);
    EXPECT_TRUE(analysisShows(&closed, "Takings"));
    EXPECT_FALSE(analysisShows(&closed, "Shop open"));
    EXPECT_EQ(closed.bars().size(), 7) << "7am to 1pm";
    SalesByHourChart none(analysisHours(3, {}), std::nullopt, false);
    EXPECT_TRUE(analysisShows(&none, "No sales in this period."));
}

TEST(TimeOfDayBodyView, TheBlendedLinesAndAFailedLoadWithRetry)
{
    HourView view;
    view.sales = state::AsyncValue<QList<HourlySale>>::data({});
    view.channel = HourChannel::online;
    view.shape = WindowShape{{{7, 1}}, 1};
    view.profile = analysisHours(1, {{7, {500, 1}}, {20, {900, 2}}});
    // Today is closed, so both hours with takings count as outside opening hours. For the online
    // channel the line adds that this is expected.
    view.today = OpenWindow{1020, false, 540};
    TimeOfDayBody body(view, {});
    const QStringList texts = analysisTexts(&body);
    EXPECT_TRUE(texts.contains("Averaged over 1 day  \u00b7  online"));
    EXPECT_TRUE(texts.contains("Busiest: 8pm\u20139pm"));
    EXPECT_TRUE(texts.contains("Took money outside opening hours: 7am, 8pm (expected for online)"));
    EXPECT_FALSE(body.findChild<QLabel*>("deadHours")) << "a closed day has no dead hour";

    view.channel = HourChannel::shop;
    view.shape = WindowShape{{{1, 5}}, 5};
    view.profile = analysisHours(5, {{9, {500, 1}}});
    // Open from 9am to 12 noon (720 minutes) with sales in the first hour alone, which leaves 10am
    // and 11am as dead hours. Noon is not one, as the shop has closed by then.
    view.today = OpenWindow{720, true, 540};
    TimeOfDayBody quiet(view, {});
    QLabel* dead = quiet.findChild<QLabel*>("deadHours");
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->text(), "Open but took nothing: 10am, 11am  \u2014 worth reviewing the opening times.");

    int retried = 0;
    view.sales = state::AsyncValue<QList<HourlySale>>::error("The store did not answer.");
    TimeOfDayBody failed(view, [&] { ++retried; });
    EXPECT_TRUE(analysisShows(&failed, "Could not load sales: The store did not answer."));
    auto* retry = failed.findChild<QPushButton*>("hourlyRetry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), "Retry");
    retry->click();
    EXPECT_EQ(retried, 1);
}

TEST(TimeOfDayBodyView, AWeekSplitByWeekdayIsDrawnInTurnsAndStopsOnceTakenOut)
{
    HourView view;
    view.sales = state::AsyncValue<QList<HourlySale>>::data({});
    view.perWeekday = true;
    // Each weekday sells in a different hour, 10 + weekday, so the texts can be told apart: Monday
    // at 11am and Sunday at 5pm.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // Wednesday took nothing.
        view.byWeekday.insert(weekday, analysisHours(2, weekday == 3 ? QMap<int, std::pair<qint64, int>>{}
                                                                     : QMap<int, std::pair<qint64, int>>{{10 + weekday, {800, 2}}}));
        view.shape.byWeekday.insert(weekday, 2);
    }
    view.shape.days = 14;
    QWidget section;
    auto* body = new TimeOfDayBody(view, {}, &section);
    EXPECT_EQ(body->charts().size(), 1) << "Monday now, the rest in later turns";
    // Sunday is drawn last, so its heading marks the end of the work. Six charts result, because
    // Wednesday gets a sentence instead of one.
    ASSERT_TRUE(processUntil([&] { return analysisShows(body, "Sunday"); }, 10'000));
    EXPECT_EQ(body->charts().size(), 6);
    const QStringList texts = analysisTexts(body);
    EXPECT_LT(texts.indexOf("Monday"), texts.indexOf("Tuesday"));
    EXPECT_LT(texts.indexOf("Saturday"), texts.indexOf("Sunday"));
    EXPECT_TRUE(texts.contains("Nothing taken on this day in the period."));
    EXPECT_TRUE(texts.contains("Busiest 5pm\u20136pm  \u00b7  over 2 sundays"));

    auto* cleared = new TimeOfDayBody(view, {}, &section);
    // Detaching happens before the event loop runs again, so the remaining weekdays are still
    // pending. It also ends the section's ownership, which is why the body is deleted by hand
    // below.
    cleared->setParent(nullptr);
    test::processFor(50);
    EXPECT_EQ(cleared->charts().size(), 1) << "a body taken out of its section draws no more";
    delete cleared;
}

namespace {

struct SalesSections : test::SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        start({state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(
            cloudFunctionsProvider, std::make_shared<platform::EmbeddedCloudFunctions>())});
    }
    // The widgets in the window were given a reference to the container, so they are destroyed
    // before the base class takes its part down.
    void TearDown() override
    {
        window.reset();
        SignedInStore::TearDown();
    }
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

} // namespace

TEST_F(SalesSections, TheDashboardTileAndTheYearOnYearSectionShareThePeriodAndTheHourlySalesWaitForTheirSection)
{
    auto* tile = new SalesVsLastYearCard(*container, window.get());
    auto* section = new YearOnYearSection(*container, window.get());
    auto* hours = new TimeOfDaySection(*container, window.get());
    window->show();
    EXPECT_TRUE(section->isOpen());
    EXPECT_EQ(section->note()->text(), "This month \u00b7 same weekdays");
    EXPECT_TRUE(analysisShows(section, yearAlignmentExplanation(YearAlignment::sameWeekdays)));
    ASSERT_TRUE(processUntil([&] { return section->findChild<SalesComparisonChart*>() != nullptr; }, 30'000));

    // A click on the tile has to reach the section through the shared period, and the click on the
    // section's own chip further down has to travel back.
    tile->findChild<SalesPeriodSelector*>()->chips()[3]->click();
    ASSERT_TRUE(processUntil([&] { return section->note()->text() == "Last 3 months \u00b7 same weekdays"; }));
    auto* chips = section->findChild<SalesPeriodSelector*>();
    ASSERT_NE(chips, nullptr);
    EXPECT_TRUE(chips->chips()[3]->isChecked());
    chips->chips()[5]->click();
    EXPECT_TRUE(processUntil([&] { return tile->findChild<SalesPeriodSelector*>()->chips()[5]->isChecked(); }))
        << "and back";
    for (QPushButton* chip : section->findChild<QWidget*>("alignmentChips")->findChildren<QPushButton*>())
        if (chip->text() == "Same dates")
            chip->click();
    EXPECT_EQ(container->read(salesComparisonAlignmentProvider), YearAlignment::sameDates);
    EXPECT_TRUE(processUntil([&] { return analysisShows(section, yearAlignmentExplanation(YearAlignment::sameDates)); }));

    EXPECT_FALSE(hours->isOpen());
    // Asking whether the provider exists does not create it, whereas a read would start the very
    // load that is to be absent here.
    EXPECT_FALSE(container->exists(hourlySalesProvider)) << "nothing is read while the section is closed";
    hours->setOpen(true);
    EXPECT_TRUE(container->exists(hourlySalesProvider));
    ASSERT_TRUE(processUntil([&] { return hours->timeOfDayBody() && analysisShows(hours, "No sales in this period."); }, 30'000));
    hours->setOpen(false);
    hours->setOpen(true);
    // No waiting here: reopening shows the result already loaded instead of starting from an empty
    // section.
    EXPECT_TRUE(analysisShows(hours, "No sales in this period.")) << "shown again at once";
}

TEST_F(SalesSections, TheScreenHoldsTheThreeSectionsInTheirSlots)
{
    // Waiting for the third slot is enough for all of them, since the slots are filled in order.
    FinanceSalesHistoryScreen screen(*container);
    // The sections come in the turns after the screen is made, in their order.
    EXPECT_EQ(screen.sectionSlot(0)->findChild<YearOnYearSection*>(), nullptr);
    ASSERT_TRUE(processUntil([&] { return screen.sectionSlot(2)->findChild<TimeOfDaySection*>() != nullptr; }));
    EXPECT_NE(screen.sectionSlot(0)->findChild<YearOnYearSection*>(), nullptr);
    auto* week = screen.sectionSlot(1)->findChild<DayOfWeekSection*>();
    ASSERT_NE(week, nullptr);
    EXPECT_FALSE(week->isOpen());
    EXPECT_EQ(week->note()->text(), "Last 12 months");
    week->setOpen(true);
    ASSERT_NE(week->dowBody(), nullptr);
}
