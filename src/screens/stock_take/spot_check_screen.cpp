/*
 * Draws the daily spot checks as cards and starts the making of today's checks. ensureToday() runs
 * on the first show, on Refresh or Try Again, and when palette, locale, style or font change; the
 * engine's results come back through the followed providers, each of which calls redraw().
 * redraw() builds the whole page anew from the providers: todaysChecks() merges two lists,
 * recentHistory() takes what those did not show, and checkCard() makes a card for each session.
 * generating_ is shared by ensureToday(), which lets one run go at a time, and redraw(), which
 * shows the ring while it is set.
 */
#include "screens/stock_take/spot_check_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/stock/daily_spot_check_provider.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "screens/stock_take/fraction_ring.h"
#include "screens/stock_take/help/stock_take_help.h"
#include "screens/stock_take/location_name.h"
#include "screens/stock_take/session_list_refresh.h"
#include "screens/stock_take/stock_take_routes.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::stock_take {

namespace {

// Fourteen times 86,400, so 1,209,600 seconds. The limit is elapsed time, not calendar days.
constexpr qint64 kHistorySeconds = 14 * 24 * 60 * 60;

QString shortDate(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// A session may be in both lists; the first copy met is kept, so the one from active wins. With
// active holding A (today 09:00) and B (yesterday), and today holding A and C (today 08:00), the
// result is B, C, A.
QList<StockTakeSession> SpotCheckScreen::todaysChecks(const QList<StockTakeSession>& active, const QList<StockTakeSession>& today)
{
    QList<StockTakeSession> checks;
    QSet<QString> ids;
    for (const QList<StockTakeSession>* list : {&active, &today}) {
        for (const StockTakeSession& session : *list) {
            if (!ids.contains(session.id)) {
                ids.insert(session.id);
                checks.append(session);
            }
        }
    }
    // The sort is stable, so sessions with the same start time stay in the order they were
    // gathered and cards don't swap places between redraws of the same lists.
    std::stable_sort(checks.begin(), checks.end(),
        [](const StockTakeSession& a, const StockTakeSession& b) { return a.startedAt < b.startedAt; });
    return checks;
}

// The ids in todays are left out so that no session gets a card in both parts of the page. The
// limit is strict: with now at 15 March 10:00, a check started on 1 March at 10:00 exactly is
// dropped and one started a second later is kept.
QList<std::pair<QString, QList<StockTakeSession>>> SpotCheckScreen::recentHistory(
    const QList<StockTakeSession>& all, const QList<StockTakeSession>& todays, const QDateTime& now)
{
    QSet<QString> shown;
    for (const StockTakeSession& session : todays)
        shown.insert(session.id);
    const QDateTime since = now.addSecs(-kHistorySeconds);
    QList<StockTakeSession> recent;
    for (const StockTakeSession& session : all) {
        if (session.type == StockTakeType::spotCheck && !shown.contains(session.id) && session.startedAt > since)
            recent.append(session);
    }
    std::stable_sort(recent.begin(), recent.end(),
        [](const StockTakeSession& a, const StockTakeSession& b) { return a.startedAt > b.startedAt; });
    QList<std::pair<QString, QList<StockTakeSession>>> groups;
    // A fixed English locale gives the same day headings whatever the system's language.
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // Comparing with the last group alone is enough because recent is already sorted by time, so
    // sessions of one day lie next to each other. Starts on 14 March 16:00, 14 March 09:00 and 12
    // March give two groups, of two and one. Without the sort a day could get several headings.
    for (const StockTakeSession& session : recent) {
        const QString day = english.toString(session.startedAt.toLocalTime().date(), QStringLiteral("dddd d MMMM yyyy"));
        if (groups.isEmpty() || groups.last().first != day)
            groups.append({day, {}});
        groups.last().second.append(session);
    }
    return groups;
}

SpotCheckScreen::SpotCheckScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("spotCheckScreen"));
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Spot Check"), ui::PageHeader::Back::None, this);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    busy_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), header);
    busy_->setObjectName(QStringLiteral("generating"));
    busy_->hide();
    header->addBarWidget(busy_);
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("refreshSpotChecks"));
    refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ink, 22));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { platform::startDetached(ensureToday(), QStringLiteral("spot-check-refresh")); });
    header->addBarWidget(refresh);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showSpotCheckHelp(this); });
    layout->addWidget(header);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);

    refreshSessionsWhileShown(this, container_);
    // These followers only redraw; they never start ensureToday(), so a change in the lists can't
    // set off another round of making checks. The redraw() at the end of the constructor draws the
    // first page, after busy_ and scroll_ exist.
    for (const auto* list : {&todaySpotChecksProvider, &activeSpotChecksProvider})
        ui::follow(this, container_, *list, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, stockTakeSessionsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, locationsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

// Making today's checks waits for the first show, so a screen that is built but not opened starts
// no work. Later shows don't repeat it. Changes of palette, style, font or locale before the first
// show are ignored; after it they run ensureToday(), whose redraws build the cards again with the
// new colours.
bool SpotCheckScreen::event(QEvent* event)
{
    const bool surroundings = event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange;
    if ((event->type() == QEvent::Show && !shownOnce_) || (surroundings && shownOnce_)) {
        shownOnce_ = true;
        platform::startDetached(ensureToday(), QStringLiteral("spot-check-ensure"));
    }
    return QWidget::event(event);
}

QCoro::Task<> SpotCheckScreen::ensureToday()
{
    // A second call while one runs ends at once and doesn't wait for the first. It needs no redraw
    // of its own, since the first call redraws when it ends.
    if (generating_)
        co_return;
    QPointer self(this);
    generating_ = true;
    redraw();
    // The reset sits in a destructor so that it runs however the coroutine ends, by return or by
    // exception; otherwise generating_ would stay true and block each later refresh. The screen
    // may be deleted during the wait, so it is reached through a QPointer. After the co_await
    // nothing else touches this.
    struct Done {
        QPointer<SpotCheckScreen> screen;
        ~Done()
        {
            if (!screen)
                return;
            screen->generating_ = false;
            screen->redraw();
        }
    } done{self};
    co_await container_.notifier(dailySpotCheckProvider).ensureTodaySpotChecks();
}

// Everything in the scroll area is made again on each call, so cards keep no state between
// redraws; whatever must last belongs in a member or a provider.
void SpotCheckScreen::redraw()
{
    busy_->setVisible(generating_);
    const QList<StockTakeSession> todays
        = todaysChecks(container_.read(activeSpotChecksProvider), container_.read(todaySpotChecksProvider));
    // While the session list has no value an empty one stands in, so the history part is simply
    // left out and today's checks still show.
    const QList<StockTakeSession> all = container_.read(stockTakeSessionsProvider).valueOr({});
    const auto history = recentHistory(all, todays, container_.read(clockProvider)());

    auto* page = new QWidget(scroll_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 8, 12, 12);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Today's checks"), page));
    for (const StockTakeSession& session : todays)
        column->addWidget(checkCard(session, page));
    // The empty card waits until no run is going, so the ring alone shows progress and the user
    // isn't told there is no check while one may still be made.
    if (todays.isEmpty() && !generating_) {
        auto* empty = new QFrame(page);
        empty->setObjectName(QStringLiteral("emptyTodayCard"));
        empty->setFrameShape(QFrame::StyledPanel);
        auto* emptyColumn = new QVBoxLayout(empty);
        auto* icon = new QLabel(empty);
        icon->setPixmap(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 32).pixmap(32, 32));
        emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* line = ui::plainLabel(QStringLiteral("No spot check for today"), empty);
        line->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(line);
        QLabel* why = ui::plainLabel(QStringLiteral("This may be because spot checks are not configured, today is not an "
                                                    "enabled day, or generation is still loading."),
            empty);
        why->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(why);
        auto* again = new QPushButton(ui::materialIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText), 18),
            QStringLiteral("Try Again"), empty);
        connect(again, &QPushButton::clicked, this, [this] { platform::startDetached(ensureToday(), QStringLiteral("spot-check-retry")); });
        emptyColumn->addWidget(again, 0, Qt::AlignHCenter);
        column->addWidget(empty);
    }
    if (!history.isEmpty()) {
        column->addWidget(ui::boldPlainLabel(QStringLiteral("Recent history"), page));
        for (const auto& [day, sessions] : history) {
            QLabel* label = ui::plainLabel(day, page);
            label->setObjectName(QStringLiteral("historyDay"));
            label->setForegroundRole(QPalette::PlaceholderText);
            column->addWidget(label);
            for (const StockTakeSession& session : sessions)
                column->addWidget(checkCard(session, page));
        }
    }
    // The page is stretched to the height of the scroll area, and this takes up the spare room so
    // that a few cards stay at the top.
    column->addStretch(1);
    // QScrollArea takes ownership of the new page and deletes the one it held, so no pointer to a
    // card or label may be kept past a redraw.
    scroll_->setWidget(page);
}

// Two facts decide the look: whether the session is in progress and whether it started on today's
// local date. One in progress since yesterday gets the badge, its date and "Continue"; one
// finished last week gets its date and "Report"; one in progress from today gets just "Continue".
QWidget* SpotCheckScreen::checkCard(const StockTakeSession& session, QWidget* parent)
{
    const QDate today = container_.read(clockProvider)().toLocalTime().date();
    const bool startedToday = session.startedAt.toLocalTime().date() == today;
    const bool inProgress = session.status == StockTakeStatus::inProgress;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("spotCheckCard"));
    // The cards share one object name, so the id is kept as a property to tell them apart.
    card->setProperty("sessionId", session.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    row->addWidget(new FractionRing(session.countedItemCount, session.totalItemCount,
        inProgress ? palette().color(QPalette::Highlight) : QColor(0x43, 0xA0, 0x47), card));
    auto* texts = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    QLabel* title = ui::boldPlainLabel(
        shownLocationName(session.locationName, session.locationId, container_.read(locationsProvider).valueOr({})), card);
    title->setObjectName(QStringLiteral("checkTitle"));
    titleRow->addWidget(title);
    if (inProgress && !startedToday) {
        QLabel* badge = ui::plainLabel(QStringLiteral("Rolled over from ") + shortDate(session.startedAt), card);
        badge->setObjectName(QStringLiteral("rolledOver"));
        badge->setStyleSheet(QStringLiteral("background: #FFECB3; color: #8D6E00; border-radius: 6px; padding: 1px 6px;"));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QString subtitle = QStringLiteral("%1/%2 items checked").arg(session.countedItemCount).arg(session.totalItemCount);
    if (!startedToday)
        subtitle += QStringLiteral("  \u00B7  ") + shortDate(session.startedAt);
    QLabel* sub = ui::plainLabel(subtitle, card);
    sub->setObjectName(QStringLiteral("checkSubtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // The route is worked out now and captured by value, because session belongs to a list that is
    // gone by the time the button is clicked.
    const QString route = inProgress ? countRoute(session.id) : reportRoute(session.id);
    auto* open = new QPushButton(inProgress ? QStringLiteral("Continue") : QStringLiteral("Report"), card);
    open->setObjectName(QStringLiteral("checkOpen"));
    open->setFlat(!inProgress);
    connect(open, &QPushButton::clicked, this, [this, route] { openInNewTab(container_, route); });
    row->addWidget(open);
    return card;
}

} // namespace ravelin::stock_take
