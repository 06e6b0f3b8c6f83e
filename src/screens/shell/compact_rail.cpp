/*
 * Draws the navigation as a narrow column of icon cells, with a bottom sheet for the links of a
 * group. setNavigation() replaces the whole column; icons, highlights and click actions are fixed
 * while it is built, so a new active path needs another call. A link's cell goes straight to the
 * tab manager, while a group's cell opens a RailGroupSheet whose tiles do the same for its
 * children. Both sheet and cells work from copies of the entries they were built with.
 */
#include "screens/shell/compact_rail.h"

#include "design/widgets/material_icon.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/nav_badges.h"
#include "screens/shell/nav_tile.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

namespace ravelin::shell {

namespace {

// One square cell of the rail: its icon centred, highlighted when active.
class RailCell : public QWidget {
public:
    RailCell(bool active, QWidget* parent) : QWidget(parent), active_(active)
    {
        setFixedSize(CompactRail::kWidth, CompactRail::kWidth);
        setCursor(Qt::PointingHandCursor);
    }
    // Filled in by setNavigation() after the cell is made; while it is empty a click does nothing.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the cell is dropped, so moving the pointer away before letting go
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!active_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Inset by 6 on each side, the highlight of a 56 wide cell is 44 wide.
        painter.drawRoundedRect(rect().adjusted(6, 6, -6, -6), 12, 12);
    }

private:
    bool active_;
};

} // namespace

CompactRail::CompactRail(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("compactRail"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("railScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A visible bar would take part of the 56 pixels the fixed-size cells need. The wheel still
    // scrolls the column.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);
}

QWidget* CompactRail::cell(const QString& label) const
{
    // There is no column before the first setNavigation().
    if (!column_)
        return nullptr;
    // Direct children are the cells themselves; a deeper search would also go through the icons
    // inside them. If two entries share a label, the first one found is returned.
    for (QWidget* w : column_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->toolTip() == label)
            return w;
    }
    return nullptr;
}

QWidget* CompactRail::makeCell(const QString& icon, const QString& label, bool active, const QString& badgePath)
{
    // The cell is created inside column_, so setNavigation() must have set the new column before
    // it calls this.
    auto* cell = new RailCell(active, column_);
    // The tooltip is also the key by which cell() finds the cell again.
    cell->setToolTip(label);
    cell->setProperty("active", active);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* image = new ui::IconBadge(cell);
    image->setIconName(icon);
    image->setIconSize(24);
    image->setColor(active ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText));
    // Groups pass an empty path and so get no count.
    if (!badgePath.isEmpty())
        followCount(image, badgePath, navigation::BadgePlace::Navigation, container_);
    layout->addWidget(image, 0, Qt::AlignCenter);
    return cell;
}

void CompactRail::setNavigation(const Navigation& entries, const QString& activePath)
{
    entries_ = entries;
    activePath_ = activePath;
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("railScroll"));
    // Taken out first because setWidget() below would delete the old column at once, perhaps while
    // one of its cells is still handling the click that led here.
    ui::discardLater(scroll->takeWidget());
    column_ = new QWidget;
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (const NavEntry& entry : entries_) {
        if (const auto* link = std::get_if<NavLink>(&entry)) {
            const bool active = isActiveLink(*link, activePath_);
            // makeCell() returns a plain QWidget since RailCell is local to this file, but what it
            // creates is a RailCell, so the cast holds.
            auto* c = static_cast<RailCell*>(makeCell(active ? link->activeIcon : link->icon, link->label, active,
                link->path));
            c->onTap = [this, path = link->path] { container_.notifier(tabManagerProvider).openOrFocus(path); };
            layout->addWidget(c);
            continue;
        }
        const NavGroup& group = std::get<NavGroup>(entry);
        QString icon = group.icon;
        // A group with an active child borrows that child's active icon, which shows where the
        // user is although the children are not in the rail. The first match wins.
        for (const NavLink& child : group.children) {
            if (isActiveLink(child, activePath_)) {
                icon = child.activeIcon;
                break;
            }
        }
        auto* c = static_cast<RailCell*>(makeCell(icon, group.label, isActiveGroup(group, activePath_), QString()));
        // The group is copied into the handler, so the sheet does not depend on entries_ staying
        // as it is.
        c->onTap = [this, group] { showSheet(group); };
        layout->addWidget(c);
    }
    layout->addStretch(1);
    // The column is handed over with its layout already filled, as QScrollArea needs the layout in
    // place before setWidget().
    scroll->setWidget(column_);
}

void CompactRail::showSheet(const NavGroup& group)
{
    // open() returns at once and the sheet deletes itself when closed, so no pointer is kept.
    auto* sheet = new RailGroupSheet(container_, group, activePath_, window());
    sheet->open();
}

RailGroupSheet::RailGroupSheet(
    state::ProviderContainer& container, const NavGroup& group, const QString& activePath, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("railGroupSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(group.label);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(group.label, this);
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (const NavLink& child : group.children) {
        const bool active = isActiveLink(child, activePath);
        auto* tile = new NavTile(active ? child.activeIcon : child.icon, child.label, rows);
        tile->setSelected(active);
        connect(tile, &NavTile::clicked, this, [this, &container, path = child.path] {
            // Closing only schedules the deletion of the sheet, so the captured path and container
            // are still usable on the next line.
            accept();
            container.notifier(tabManagerProvider).openOrFocus(path);
        });
        rowsLayout->addWidget(tile);
    }
    rowsLayout->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    // A scroll area limits its own size hint, so the height that shows all rows is summed from the
    // parts. A title of 20, rows of 200 and a top margin of 9 give 20 + 200 + 18 + 8 = 246.
    natural_ = title->sizeHint().height() + rows->sizeHint().height() + 2 * layout->contentsMargins().top() + 8;
}

void RailGroupSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // At most 70 % of the window's height, along its bottom edge.
    if (const QWidget* host = parentWidget()) {
        const QRect area = host->window()->geometry();
        // A natural height of 246 is used as it is in a window 800 high (limit 560); in one 300
        // high the limit is 210 and the rows scroll.
        const int height = std::min(natural_, int(area.height() * 0.7));
        setGeometry(area.x(), area.bottom() - height + 1, area.width(), height);
    }
}

} // namespace ravelin::shell
