/*
 * Shows the permitted tabs as a scrolling row of chips and keeps that row in step with the tab
 * manager. A change of tabs, permissions or compactness throws the row away and builds a new one
 * in rebuild(), which restores the scroll offset and then calls fitToWidth(). That decides on the
 * "All tabs" button and brings the active chip into view; a viewport resize leads there too,
 * without a rebuild. Drops travel from a chip through dropTarget() to the tab manager as ids,
 * since positions among the visible chips can differ from positions in the full tab list.
 */
#include "screens/shell/tab_strip.h"

#include "design/widgets/material_icon.h"
#include "navigation/router_redirect.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/all_tabs_sheet.h"
#include "screens/shell/tab_chip.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"
#include "screens/shell/test_build_badge.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace ravelin::shell {

namespace {

QToolButton* stripButton(const QString& icon, int iconSize, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::WindowText), iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedWidth(32);
    return button;
}

} // namespace

TabStrip::TabStrip(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("tabStrip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("tabScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport is where resizes of the visible area and wheel turns over the chips arrive.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);
    allTabs_ = stripButton(QStringLiteral("more_horiz"), 18, QStringLiteral("All tabs"), this);
    connect(allTabs_, &QToolButton::clicked, this, [this] { (new AllTabsSheet(container_, window()))->open(); });
    layout->addWidget(allTabs_);
    newTab_ = stripButton(QStringLiteral("add"), 14, QStringLiteral("Open Dashboard"), this);
    connect(newTab_, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(navigation::kHomePath); });
    layout->addWidget(newTab_);
    layout->addSpacing(4);
    layout->addWidget(new ui::TestBuildBadge(container_, this));
    layout->addSpacing(8);

    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    watches_.push_back(container_.listen(tabManagerProvider, refresh, false, this));
    watches_.push_back(container_.listen(currentPermissionsProvider, refresh, false, this));
    // Also fills the strip for the first time, since setCompact() ends in rebuild(); scroll_ and
    // allTabs_ must exist by now.
    setCompact(false);
}

void TabStrip::setCompact(bool compact)
{
    compact_ = compact;
    setFixedHeight(compact ? 42 : 36);
    const int thickness = compact ? 8 : 4;
    scroll_->setStyleSheet(compact
            ? QStringLiteral("QScrollBar:horizontal { height: 8px; background: palette(midlight); }"
                             " QScrollBar::handle:horizontal { background: palette(mid); min-width: 24px; }"
                             " QScrollBar::add-line, QScrollBar::sub-line { width: 0; }")
            : QStringLiteral("QScrollBar:horizontal { height: 4px; background: transparent; }"
                             " QScrollBar::handle:horizontal { background: palette(mid); min-width: 24px; }"
                             " QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"));
    // Both heights must be set before rebuild(), which derives the chip height from them: 36 - 4 =
    // 32 normally, 42 - 8 = 34 when compact. Chips take compactness at construction, so they have
    // to be made anew.
    scroll_->horizontalScrollBar()->setFixedHeight(thickness);
    rebuild();
}

// Finds visible chips only: the id of a tab hidden for lack of permission gives null, as an
// unknown id does.
TabChip* TabStrip::chip(const QString& tabId) const
{
    for (TabChip* c : chips_) {
        if (c->tab().id == tabId)
            return c;
    }
    return nullptr;
}

void TabStrip::rebuild()
{
    // Read before the row is taken out, because the scroll range goes with it.
    const int scrolled = scroll_->horizontalScrollBar()->value();
    // takeWidget() passes ownership to the caller. The old row is not deleted on the spot, since a
    // rebuild can start from a drop reported by one of its own chips.
    ui::discardLater(scroll_->takeWidget());
    chips_.clear();
    row_ = new QWidget;
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    const TabManagerState& state = container_.read(tabManagerProvider);
    const QSet<QString> keys = container_.read(currentPermissionsProvider);
    // The registry is read here but not listened to, so a change in it shows at the next rebuild.
    const auto areas = container_.read(areaRegistryProvider);
    const int chipHeight = height() - scroll_->horizontalScrollBar()->height();
    for (const AppTab& tab : state.tabs) {
        if (!navigation::maySee(areas->routes(), tab.path, keys))
            continue;
        // Without a split, splitTabId is empty and compares unequal to each id, so no chip is
        // marked as split.
        auto* c = new TabChip(tab, tab.id == state.activeTabId, tab.id == state.splitTabId, compact_,
            std::max(chipHeight, 24), container_, row_);
        connect(c, &TabChip::dropped, this, &TabStrip::onDropped);
        rowLayout_->addWidget(c);
        chips_.append(c);
    }
    // The stretch takes up spare width, keeping a few chips together at the left.
    rowLayout_->addStretch(1);
    scroll_->setWidget(row_);
    // Laid out now, so that the chips have their places before they are scrolled to.
    rowLayout_->activate();
    // The row is resized before the offset is restored, because the scroll bar clamps its value to
    // the range that follows from the row's width.
    row_->resize(std::max(row_->sizeHint().width(), scroll_->viewport()->width()), scroll_->viewport()->height());
    scroll_->horizontalScrollBar()->setValue(scrolled);
    fitToWidth();
}

void TabStrip::fitToWidth()
{
    const int room = scroll_->viewport()->width();
    if (room > 0 && row_) {
        // The button's own width counts as room, so that showing it cannot be its cause.
        const int roomWithoutButton = room + (allTabs_->isVisible() ? allTabs_->width() : 0);
        // With a 300 pixel viewport and the 32 pixel button showing, chips of 320 are compared
        // with 332 and fit, so the button goes. Compared with 300 they would keep it showing for
        // no other reason than its own width.
        const bool overflows = row_->sizeHint().width() > roomWithoutButton;
        allTabs_->setVisible((compact_ && chips_.size() > 2) || overflows);
    } else {
        // Without a usable width overflow cannot be judged, so just the compact rule of more than
        // two chips applies.
        allTabs_->setVisible(compact_ && chips_.size() > 2);
    }
    revealActive();
}

void TabStrip::revealActive()
{
    const TabManagerState& state = container_.read(tabManagerProvider);
    // The active tab may have no chip when the user is not permitted to see it; then the scroll
    // position stays. The margin leaves 8 pixels beside the chip.
    if (TabChip* active = chip(state.activeTabId); active && scroll_->viewport()->width() > 0)
        scroll_->ensureWidgetVisible(active, 8, 0);
}

std::optional<QString> TabStrip::dropTarget(const QString& draggedId, const QPoint& globalPosition) const
{
    qsizetype from = -1;
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        if (chips_[i]->tab().id == draggedId)
            from = i;
    }
    // The row moves as the strip scrolls, so its coordinates already include the scroll offset and
    // match the chips' geometry.
    const int x = row_->mapFromGlobal(globalPosition).x();
    qsizetype slot = 0;
    // Counts the chips whose centre lies left of the drop. With A, B, C, D centred at 50, 150,
    // 250, 350, a drop at 260 gives slot 3.
    for (const TabChip* c : chips_) {
        if (c->geometry().center().x() < x)
            ++slot;
    }
    if (slot >= chips_.size())
        return std::nullopt;
    // Moving left, or with an unknown dragged id, the chip at the slot gives way: D dropped at 100
    // has slot 1 and takes B's place.
    if (from < 0 || slot <= from)
        return chips_[slot]->tab().id;
    // Moving right, the count includes the dragged chip itself, hence one less: A dropped at 260
    // has slot 3 and takes C's place. Dropped just right of its own centre, A yields its own id.
    return chips_[slot - 1]->tab().id;
}

void TabStrip::onDropped(const QString& tabId, const QPoint& globalPosition)
{
    container_.notifier(tabManagerProvider).reorderTabByIds(tabId, dropTarget(tabId, globalPosition));
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &TabStrip::fitToWidth);
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Pixel deltas come from devices that scroll finely, such as touchpads; an ordinary wheel
        // supplies just the angle.
        const QPoint pixels = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
        // A vertical turn wins over a sideways one. A usual notch of 120 away from the user moves
        // the offset from 200 to 80, towards the left.
        const int amount = pixels.y() != 0 ? pixels.y() : pixels.x();
        QScrollBar* bar = scroll_->horizontalScrollBar();
        bar->setValue(bar->value() - amount);
        // Consumed, so the scroll area does not scroll a second time for the same turn.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ravelin::shell
