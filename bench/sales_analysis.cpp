// The analysis sections of the sales history screen over three years of a busy shop's
// daily and channel history and two years of its individual sales (36,000 orders), each
// figure beside a floor measured in the same run:
// (a) the 12-month comparison with last year (the history taken to pence as the
//     provider does, then worked out) beside plain passes over the same days: the
//     history once to pence, then the two totals' ranges and the months' two years
//     looked up and summed (goal: at most 3×);
// (b) the all-history breakdown by weekday with the seasonal overlay (one walk for the
//     breakdown, and three for the seasons that together visit each day once) beside
//     two plain walks over the days, one look-up and one sum a day (goal: at most 3×);
// (c) the hourly cache of 36,000 sales decoded beside a plain simdjson parse of its text
//     (goal: at most 1.5×), and its encoding, which runs on the thread pool;
// (d) the hours by weekday of those sales beside a plain pass that takes each sale's
//     local hour and weekday and adds it up (goal: at most 2×);
// (e) the longest the window's event loop waits while the screen opens on those caches,
//     its day-of-week and time-of-day sections open and their chips change (goal: no
//     gap over 50 ms). In the application the shell is on screen, with its icons, before
//     any screen opens, so the process's first window and its first use of the icon font
//     (the font system's start-up) are paid before this screen is opened, not in it.
// Medians of the rounds. Figures are reported, never enforced.
#include "bench_device.h"
#include "bench_figures.h"
#include "design/widgets/material_icon.h"
#include "models/stored_fields.h"
#include "platform/box_store.h"
#include "platform/local_time_zone.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "providers/platform_providers.h"
#include "providers/device_providers.h"
#include "providers/sales/hourly_sales_provider.h"
#include "providers/sales/sales_by_channel_provider.h"
#include "providers/sales/sales_history_provider.h"
#include "screens/finance/sales/day_of_week_section.h"
#include "screens/finance/sales/finance_sales_history_screen.h"
#include "screens/finance/sales/time_of_day_section.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/calendar_days.h"
#include "utils/pence.h"
#include "utils/sales/daily_sales_cache.h"
#include "utils/sales/dow_breakdown.h"
#include "utils/sales/hourly_sales_cache.h"
#include "utils/sales/hourly_stats.h"
#include "utils/sales/sales_comparison.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <simdjson.h>

#include <array>
#include <functional>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kHistoryDays = 3 * 365;
constexpr int kHourlySales = 36'000;
constexpr int kRounds = 21;

struct AnalysisFigures {
    QMap<QDateTime, double> history;
    ChannelDays channels;
    QList<HourlySale> sales;
};

AnalysisFigures analysisFigures(QDate today)
{
    AnalysisFigures f;
    QRandomGenerator random(101);
    for (int i = kHistoryDays - 1; i >= 0; --i) {
        const QDateTime day(today.addDays(-i), QTime(0, 0));
        DailyChannelSales sales;
        sales.online = double(random.bounded(40000)) / 100;
        sales.posSale = double(random.bounded(90000)) / 100;
        sales.barTab = double(random.bounded(30000)) / 100;
        f.channels.insert(day, sales);
        f.history.insert(day, sales.totalRevenue());
    }
    // Two years of sales, in time order, in opening hours mostly.
    const QDateTime first(today.addDays(-730), QTime(0, 0));
    const qint64 span = first.secsTo(QDateTime(today, QTime(0, 0)));
    std::vector<qint64> offsets;
    for (int i = 0; i < kHourlySales; ++i)
        offsets.push_back(qint64(random.bounded(quint64(span))));
    std::sort(offsets.begin(), offsets.end());
    for (qint64 offset : offsets)
        f.sales.append({double(100 + random.bounded(20000)) / 100, first.addSecs(offset).toUTC(), random.bounded(4) == 0});
    return f;
}

// Plain passes over the days of the comparison: the history once to pence, then each
// range's days looked up and summed, as many ranges as the comparison walks.
qint64 plainRangeSums(const QMap<QDateTime, double>& history, const QList<DayRange>& ranges)
{
    QMap<QDate, qint64> days;
    for (auto day = history.cbegin(); day != history.cend(); ++day)
        days.insert(days.cend(), day.key().date(), pence::fromPounds(day.value()));
    qint64 sum = 0;
    for (const DayRange& range : ranges) {
        for (QDate day = range.start; day <= range.end; day = day.addDays(1)) {
            const auto found = days.constFind(day);
            if (found != days.cend())
                sum += *found;
        }
    }
    return sum;
}

std::array<qint64, 7> plainWeekdayWalk(const ChannelDays& days, QDate from, QDate to)
{
    std::array<qint64, 7> totals{};
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const auto found = days.constFind(QDateTime(day, QTime(0, 0)));
        if (found != days.cend())
            totals[std::size_t(day.dayOfWeek() - 1)] += pence::fromPounds(found->posSale);
    }
    return totals;
}

QPushButton* chipNamed(QWidget* under, const QString& text)
{
    for (QPushButton* chip : under->findChildren<QPushButton*>())
        if (chip->text() == text && chip->isVisible())
            return chip;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QApplication app(argc, argv);
    const QDate today = QDate::currentDate();
    const AnalysisFigures f = analysisFigures(today);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%d days of history, %lld hourly sales\n", kHistoryDays, qlonglong(f.sales.size()));

    {
        std::vector<double> work, floor;
        const DayRange current = currentRange(SalesPeriod::months12, today);
        // The two totals, this year's months and last year's.
        const DayRange prior = priorYearRange(current, YearAlignment::sameWeekdays);
        const DayRange yearBack{current.start.addYears(-1), current.end.addYears(-1)};
        const QList<DayRange> ranges{current, prior, current, yearBack};
        for (int r = 0; r < kRounds; ++r) {
            work.push_back(bench::timedMs([&] {
                bench::keep(buildComparison(YearAlignment::sameWeekdays, dailyPenceOf(f.history), SalesPeriod::months12, today));
            }));
            floor.push_back(bench::timedMs([&] { bench::keep(plainRangeSums(f.history, ranges)); }));
        }
        bench::reportRatio("(a) 12-month comparison", work, floor, 3);
    }
    {
        std::vector<double> work, floor;
        const std::optional<DowRange> range = dowRangeOf(f.channels, DowWindow::everything);
        for (int r = 0; r < kRounds; ++r) {
            work.push_back(bench::timedMs([&] {
                bench::keep(buildDowBreakdown(DowChannel::all, range->from, f.channels, range->to));
                bench::keep(buildSeasonalOverlay(DowChannel::all, range->from, f.channels, range->to));
            }));
            floor.push_back(bench::timedMs([&] {
                for (int walk = 0; walk < 2; ++walk)
                    bench::keep(plainWeekdayWalk(f.channels, range->from.date(), range->to.date()));
            }));
        }
        bench::reportRatio("(b) all-history weekdays with the overlay", work, floor, 3);
    }
    const QByteArray text = encodeHourlySales(f.sales);
    {
        std::vector<double> work, floor, encode;
        simdjson::dom::parser parser;
        for (int r = 0; r < kRounds; ++r) {
            work.push_back(bench::timedMs([&] { bench::keep(decodeHourlySales(text)); }));
            floor.push_back(bench::timedMs([&] {
                simdjson::dom::element root;
                if (parser.parse(text.constData(), size_t(text.size())).get(root) == simdjson::SUCCESS)
                    bench::keep(root);
            }));
            encode.push_back(bench::timedMs([&] { bench::keep(encodeHourlySales(f.sales)); }));
        }
        bench::reportRatio("(c) hourly cache decoded", work, floor, 1.5);
        std::printf("    cache text %.2f MB; encoded in %.2f ms on the thread pool\n", double(text.size()) / 1e6,
            bench::percentile(encode, 0.5));
    }
    {
        std::vector<double> work, floor;
        const QDateTime now = QDateTime::currentDateTime();
        const WindowShape shape = hourWindowShape(f.sales, now);
        for (int r = 0; r < kRounds; ++r) {
            work.push_back(bench::timedMs([&] { bench::keep(hourlyStatsByWeekday(f.sales, HourChannel::all, shape.byWeekday)); }));
            floor.push_back(bench::timedMs([&] {
                std::array<std::array<qint64, 24>, 7> sums{};
                for (const HourlySale& sale : f.sales) {
                    const QDateTime local = sale.at.toLocalTime();
                    sums[std::size_t(local.date().dayOfWeek() - 1)][std::size_t(local.time().hour())] += pence::fromPounds(sale.amount);
                }
                bench::keep(sums);
            }));
        }
        bench::reportRatio("(d) hours by weekday", work, floor, 2);
    }
    {
        QTemporaryDir home;
        platform::BoxStore boxes;
        boxes.init(home.path());
        test::await(boxes.open(kSalesHistoryBox));
        test::await(boxes.open(HourlySalesNotifier::kBox));
        const QString stamp = stored::isoText(QDateTime::currentDateTime());
        platform::Box history = boxes.box(kSalesHistoryBox);
        history.put(SalesHistoryNotifier::kDataKey, QString::fromUtf8(encodeDailySales(f.history)));
        history.put(SalesHistoryNotifier::kCachedAtKey, stamp);
        history.put(SalesHistoryNotifier::kBackfilledKey, true);
        history.put(SalesByChannelNotifier::kDataKey, QString::fromUtf8(encodeDailyChannelSales(f.channels)));
        history.put(SalesByChannelNotifier::kCachedAtKey, stamp);
        platform::Box hourly = boxes.box(HourlySalesNotifier::kBox);
        hourly.put(HourlySalesNotifier::kSalesKey, QString::fromUtf8(text));
        hourly.put(HourlySalesNotifier::kCachedAtKey, stamp);
        std::vector<state::ProviderOverride> device = bench::signedInDevice(home, boxes, QStringLiteral("bench-store"));
        device.push_back(state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(
            cloudFunctionsProvider, std::make_shared<platform::EmbeddedCloudFunctions>()));
        state::ProviderContainer container(std::move(device));
        test::EventLoopGaps gaps;
        std::vector<std::pair<QString, double>> steps;
        const auto step = [&](const QString& name, const std::function<void()>& act, const std::function<bool()>& done) {
            gaps.start();
            act();
            test::processUntil(done, 60'000);
            test::processFor(30);
            gaps.stop();
            steps.emplace_back(name, gaps.longestMs());
        };
        {
            // What the shell has done before: a window shown, with an icon in it.
            QLabel shell;
            shell.setPixmap(ui::materialIcon(QStringLiteral("home"), shell.palette().color(QPalette::WindowText)).pixmap(24));
            shell.show();
            test::processUntil([&] { return shell.isVisible(); }, 10'000);
            test::processFor(30);
        }
        std::unique_ptr<sales::FinanceSalesHistoryScreen> screen;
        step(QStringLiteral("opening the screen"), [&] {
            screen = std::make_unique<sales::FinanceSalesHistoryScreen>(container);
            screen->resize(1200, 900);
            screen->show();
        }, [&] { return container.read(salesHistoryProvider).isData() && container.read(salesByChannelProvider).isData(); });
        auto* week = screen->findChild<sales::DayOfWeekSection*>();
        auto* hours = screen->findChild<sales::TimeOfDaySection*>();
        step(QStringLiteral("opening the day-of-week section"), [&] { week->setOpen(true); }, [] { return true; });
        for (const char* chip : {"All history", "Seasonal overlay", "Shop", "Last 90 days"}) {
            step(QStringLiteral("day of week: ") + QLatin1String(chip), [&] {
                if (QPushButton* button = chipNamed(week, QString::fromLatin1(chip)))
                    button->click();
            }, [] { return true; });
        }
        step(QStringLiteral("opening the time-of-day section"), [&] { hours->setOpen(true); },
            [&] { return container.read(hourlySalesProvider).isData(); });
        for (const char* chip : {"All history", "Split by weekday", "All sales", "Last 30 days"}) {
            step(QStringLiteral("time of day: ") + QLatin1String(chip), [&] {
                if (QPushButton* button = chipNamed(hours, QString::fromLatin1(chip)))
                    button->click();
            }, [] { return true; });
        }
        double longest = 0;
        for (const auto& [name, ms] : steps) {
            std::printf("(e) longest event-loop gap %-40s %6.1f ms\n", qPrintable(name), ms);
            longest = std::max(longest, ms);
        }
        std::printf("(e) longest of all %.1f ms (goal ≤ 50 ms)\n", longest);
        screen.reset();
    }
    return 0;
}
