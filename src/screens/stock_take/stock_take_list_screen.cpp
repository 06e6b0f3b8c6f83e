/*
 * Shows the store's stock takes as a scrolling page of cards and opens setup, counting and report
 * pages in tabs. redraw() reads the list held by stockTakeSessionsProvider and builds a whole new
 * page from it: an error, a progress ring, or the draft banner above the sorted cards. It runs at
 * the end of the constructor and again when sessions or locations change, so the cards are
 * replaced and not updated in place. isOpen() decides both a session's place in the list and the
 * page its card opens. draft_ is read at construction and dropped once the banner is answered.
 */
#include "screens/stock_take/stock_take_list_screen.h"

#include "design/widgets/material_icon.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/stock/stock_take_active_provider.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "screens/stock_take/fraction_ring.h"
#include "screens/stock_take/help/stock_take_help.h"
#include "screens/stock_take/location_name.h"
#include "screens/stock_take/session_list_refresh.h"
#include "screens/stock_take/stock_take_routes.h"
#include "utils/export_service/document_formats.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::stock_take {

namespace {

// The chip's text and base colour; its fill and border are both derived from that one colour by
// rgba().
struct StatusLook {
    QString label;
    QColor colour;
};

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a status is added.
StatusLook statusLook(StockTakeStatus status)
{
    switch (status) {
    case StockTakeStatus::inProgress:
        return {QStringLiteral("In Progress"), QColor(0x21, 0x96, 0xF3)};
    case StockTakeStatus::partiallyApplied:
        return {QStringLiteral("Partial"), QColor(0xFF, 0x98, 0x00)};
    case StockTakeStatus::completed:
        return {QStringLiteral("Completed"), QColor(0x4C, 0xAF, 0x50)};
    case StockTakeStatus::cancelled:
        return {QStringLiteral("Cancelled"), QColor(0x9E, 0x9E, 0x9E)};
    }
    // Reached just by a value outside the cases above: the chip then has an empty label and an
    // unset colour.
    return {};
}

// Writes a colour at the given opacity in the form a Qt style sheet takes. alpha is a fraction
// from 0 to 1, while the fourth number written is on QColor's scale of 0 to 255: 0.15 gives 38 and
// 0.4 gives 102, so the blue of a session in progress at 0.15 becomes rgba(33, 150, 243, 38). The
// colour is passed by value, so the caller's stays opaque.
QString rgba(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

// Opens its route when clicked anywhere.
class ClickableCard : public QFrame {
public:
    ClickableCard(std::function<void()> onClick, QWidget* parent) : QFrame(parent), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class handles the release first; the callback comes last because it hands
        // control to code outside the card.
        QFrame::mouseReleaseEvent(event);
        onClick_();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

// A partially applied session still counts as open, so its card leads back to counting and it
// sorts among the sessions in progress.
bool StockTakeScreen::isOpen(const StockTakeSession& session)
{
    return session.status == StockTakeStatus::inProgress || session.status == StockTakeStatus::partiallyApplied;
}

// Sorts its own copy, so the provider's list keeps its order. Completed 3 May, in progress 1 May,
// cancelled 4 May and partially applied 2 May come out as partially applied 2 May, in progress 1
// May, cancelled 4 May, completed 3 May.
QList<StockTakeSession> StockTakeScreen::sorted(QList<StockTakeSession> sessions)
{
    // Start times are compared only when both sessions are open or both are closed. With equal
    // times neither comes before the other, and the stable sort then keeps the order they came in.
    std::stable_sort(sessions.begin(), sessions.end(), [](const StockTakeSession& a, const StockTakeSession& b) {
        if (isOpen(a) != isOpen(b))
            return isOpen(a);
        return a.startedAt > b.startedAt;
    });
    return sessions;
}

QString StockTakeScreen::kindText(const StockTakeSession& session)
{
    switch (session.type) {
    case StockTakeType::full:
        return QStringLiteral("Full count");
    case StockTakeType::partial: {
        const QString filter = session.filter.summary();
        // Without a filter summary the dash is left out too, so the text never ends in a bare
        // separator.
        return filter.isEmpty() ? QStringLiteral("Partial count") : QStringLiteral("Partial count \u2014 ") + filter;
    }
    case StockTakeType::cycleCount:
        return QStringLiteral("Cycle count");
    case StockTakeType::spotCheck:
        // Converted to local time before the date is taken: a check started at 23:30 UTC on 1 May
        // reads as 2 May for a user at UTC+1.
        return QStringLiteral("Spot Check \u2014 ") + session.startedAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

// The draft is read once, here. A session opened later does not raise the banner until the page is
// constructed again.
StockTakeScreen::StockTakeScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), draft_(StockTakeActiveNotifier::readDraft(container))
{
    setObjectName(QStringLiteral("stockTakeScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Stock Take"), ui::PageHeader::Back::None, this);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showStockTakeListHelp(this); });
    layout->addWidget(header);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 16, 12);
    footer->addStretch(1);
    auto* add = new QPushButton(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::HighlightedText), 20),
        QStringLiteral("New Stock Take"), this);
    add->setObjectName(QStringLiteral("newStockTake"));
    connect(add, &QPushButton::clicked, this, [this] { openInNewTab(container_, kStockTakeSetupRoute); });
    footer->addWidget(add);
    layout->addLayout(footer);

    refreshSessionsWhileShown(this, container_);
    // Neither follower draws at once; the single redraw() below fills the page when both are in
    // place. Locations are followed because the card titles and the banner look their names up in
    // them.
    ui::follow(this, container_, stockTakeSessionsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, locationsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

void StockTakeScreen::redraw()
{
    const auto& sessions = container_.read(stockTakeSessionsProvider);
    auto* page = new QWidget(scroll_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 8, 12, 96);
    // Tested first, so an error is shown in place of any list.
    if (sessions.hasError()) {
        QLabel* error = ui::plainLabel(QStringLiteral("Error: ") + sessions.error(), page);
        error->setObjectName(QStringLiteral("sessionsError"));
        error->setAlignment(Qt::AlignCenter);
        column->addWidget(error, 1);
    } else if (!sessions.hasValue()) {
        column->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), page), 1, Qt::AlignCenter);
    } else {
        // Asked for only in this branch, so the banner stays away while the list is loading or has
        // failed.
        if (QWidget* banner = draftBanner(page))
            column->addWidget(banner);
        if (sessions.valueOrNull()->isEmpty()) {
            auto* empty = new QLabel(page);
            empty->setPixmap(ui::materialIcon(QStringLiteral("checklist"), palette().color(QPalette::PlaceholderText), 64)
                                 .pixmap(64, 64));
            // This stretch and the one at the end of the column share the spare height equally,
            // which centres the icon and the two texts.
            column->addStretch(1);
            column->addWidget(empty, 0, Qt::AlignHCenter);
            QLabel* none = ui::plainLabel(QStringLiteral("No stock takes yet"), page);
            none->setAlignment(Qt::AlignCenter);
            column->addWidget(none);
            QLabel* hint = ui::plainLabel(QStringLiteral("Tap + New Stock Take to begin counting."), page);
            hint->setAlignment(Qt::AlignCenter);
            column->addWidget(hint);
        } else {
            for (const StockTakeSession& session : sorted(*sessions.valueOrNull()))
                column->addWidget(sessionCard(session, page));
        }
        column->addStretch(1);
    }
    // The scroll area owns its widget and deletes the previous page here, with its cards and
    // buttons.
    scroll_->setWidget(page);
}

// Returns null when there is nothing to resume; otherwise the banner belongs to the given parent
// and goes with that page.
QWidget* StockTakeScreen::draftBanner(QWidget* parent)
{
    if (!draft_ || draft_->sessionId.isEmpty())
        return nullptr;
    QString name = draft_->locationName.isEmpty() ? QStringLiteral("Unknown") : draft_->locationName;
    // Until the locations have loaded the lookup gets an empty list; the follower redraws the
    // banner when they arrive.
    if (!draft_->locationId.isEmpty())
        name = shownLocationName(name, draft_->locationId, container_.read(locationsProvider).valueOr({}));
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("restoreDraftBanner"));
    banner->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(banner);
    auto* icon = new QLabel(banner);
    icon->setPixmap(ui::materialIcon(QStringLiteral("restore"), palette().color(QPalette::ButtonText), 20).pixmap(20, 20));
    row->addWidget(icon);
    QLabel* text = ui::plainLabel(QStringLiteral("Continue interrupted stock take at ") + name + u'?', banner);
    text->setObjectName(QStringLiteral("restoreDraftText"));
    row->addWidget(text, 1);
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), banner);
    dismiss->setFlat(true);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        draft_.reset();
        // Queued because redraw() deletes the page holding the very button whose click is being
        // handled; it must run after this handler has returned.
        QMetaObject::invokeMethod(this, &StockTakeScreen::redraw, Qt::QueuedConnection);
    });
    row->addWidget(dismiss);
    auto* resume = new QPushButton(QStringLiteral("Resume"), banner);
    // Copied, since the handler resets draft_ before it uses the id.
    const QString sessionId = draft_->sessionId;
    connect(resume, &QPushButton::clicked, this, [this, sessionId] {
        draft_.reset();
        openInNewTab(container_, countRoute(sessionId));
        QMetaObject::invokeMethod(this, &StockTakeScreen::redraw, Qt::QueuedConnection);
    });
    row->addWidget(resume);
    return banner;
}

QWidget* StockTakeScreen::sessionCard(const StockTakeSession& session, QWidget* parent)
{
    // Worked out now and captured by value: the session is an element of a temporary sorted list
    // that is gone by the time the card is clicked.
    const QString route = isOpen(session) ? countRoute(session.id) : reportRoute(session.id);
    auto* card = new ClickableCard([this, route] { openInNewTab(container_, route); }, parent);
    card->setObjectName(QStringLiteral("sessionCard"));
    // All cards share one object name, so the id is what tells them apart.
    card->setProperty("sessionId", session.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    row->addWidget(new FractionRing(session.countedItemCount, session.totalItemCount, palette().color(QPalette::Highlight), card));
    auto* texts = new QVBoxLayout;
    QLabel* title = ui::boldPlainLabel(
        shownLocationName(session.locationName, session.locationId, container_.read(locationsProvider).valueOr({})), card);
    title->setObjectName(QStringLiteral("sessionTitle"));
    texts->addWidget(title);
    QLabel* kind = ui::plainLabel(kindText(session), card);
    kind->setObjectName(QStringLiteral("sessionKind"));
    texts->addWidget(kind);
    QLabel* when = ui::plainLabel(session.startedAt.toLocalTime().toString(QStringLiteral("d MMM yyyy, HH:mm"))
            + QStringLiteral("  \u2022  %1/%2 items").arg(session.countedItemCount).arg(session.totalItemCount),
        card);
    when->setObjectName(QStringLiteral("sessionWhen"));
    when->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(when);
    if (session.summary) {
        const StockTakeSummary& s = *session.summary;
        // The plus sign is added from zero upwards, so no difference reads "+0", in green; any
        // other difference is orange.
        QLabel* result = ui::plainLabel(groupedWhole(s.variantsInventoried) + QStringLiteral(" inventoried \u00B7 ")
                + groupedWhole(s.variantsUpdated) + QStringLiteral(" updated \u00B7 Diff: ")
                + (s.differenceQty >= 0 ? QStringLiteral("+") : QString()) + groupedWhole(s.differenceQty),
            card);
        result->setObjectName(QStringLiteral("sessionResult"));
        result->setStyleSheet(QStringLiteral("color: %1;").arg(s.differenceQty == 0 ? QStringLiteral("#388E3C") : QStringLiteral("#EF6C00")));
        texts->addWidget(result);
    }
    row->addLayout(texts, 1);
    const StatusLook look = statusLook(session.status);
    QLabel* chip = ui::plainLabel(look.label, card);
    chip->setObjectName(QStringLiteral("statusChip"));
    chip->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px; padding: 2px 8px; font-size: 11pt;")
                            .arg(rgba(look.colour, 0.15), rgba(look.colour, 0.4)));
    row->addWidget(chip, 0, Qt::AlignVCenter);
    return card;
}

} // namespace ravelin::stock_take
