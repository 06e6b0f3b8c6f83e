/*
 * Builds a bottom sheet that lists the open tabs the current permissions allow. The constructor
 * sets up the frame and the scroll area, then listens to the tabs and the permissions; a change in
 * either throws out the rows and builds them again from the container, so no row is updated in
 * place. Rows act through the tab manager and leave the list itself alone. The height is worked
 * out when the sheet is shown.
 */
#include "screens/shell/all_tabs_sheet.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "navigation/router_redirect.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/nav_tile.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::shell {

AllTabsSheet::AllTabsSheet(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("allTabsSheet"));
    // The sheet deletes itself once closed, so a caller must not hold on to a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("All tabs"));
    auto* layout = new QVBoxLayout(this);
    auto* handle = new QWidget(this);
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    rows_->setAlignment(Qt::AlignTop);
    scroll->setWidget(list_);
    layout->addWidget(scroll, 1);
    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    watches_.push_back(container_.listen(tabManagerProvider, refresh, false, this));
    watches_.push_back(container_.listen(currentPermissionsProvider, refresh, false, this));
    rebuild();
}

void AllTabsSheet::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. A rebuild can follow from a click inside one of these rows, and deleting the
    // widget on the spot could destroy a button still handling that click.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        ui::discardLater(item->widget());
        delete item;
    }
    const TabManagerState& state = container_.read(tabManagerProvider);
    const QSet<QString> keys = container_.read(currentPermissionsProvider);
    const auto areas = container_.read(areaRegistryProvider);
    for (const AppTab& tab : state.tabs) {
        // A hidden tab is merely skipped, not closed: a rebuild after the permission returns lists
        // it again.
        if (!navigation::maySee(areas->routes(), tab.path, keys))
            continue;
        const bool active = tab.id == state.activeTabId;
        auto* row = new NavTile(tab.icon, tab.title, list_);
        row->setProperty("tabId", tab.id);
        row->setSelected(active);
        row->setEmphasised(active);
        if (!active)
            row->icon()->setColor(palette().color(QPalette::PlaceholderText));
        if (tab.isPinned) {
            auto* pin = new ui::IconBadge(row);
            pin->setObjectName(QStringLiteral("pinIcon"));
            pin->setIconName(QStringLiteral("push_pin"));
            pin->setIconSize(16);
            pin->setColor(palette().color(QPalette::Highlight));
            row->addTrailing(pin);
        } else {
            auto* close = new QToolButton(row);
            close->setObjectName(QStringLiteral("closeTab"));
            close->setToolTip(QStringLiteral("Close tab"));
            close->setAutoRaise(true);
            close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::WindowText), 18));
            // The id is copied because the loop's tab reference must not be relied on by the time
            // of a click.
            connect(close, &QToolButton::clicked, this, [this, id = tab.id] {
                platform::startDetached(
                    container_.notifier(tabManagerProvider).closeTab(id), QStringLiteral("close-tab"));
            });
            row->addTrailing(close);
        }
        connect(row, &NavTile::clicked, this, [this, id = tab.id] {
            container_.notifier(tabManagerProvider).activateTab(id);
            accept();
        });
        rows_->addWidget(row);
    }
}

void AllTabsSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QWidget* host = parentWidget()) {
        const QRect area = host->window()->geometry();
        // With a list 300 high in a window 1000 high whose top is at 100, the height is min(348,
        // 700) = 348. bottom() is 1099, the last row inside the window, hence the + 1: the sheet
        // starts at 752 and ends at 1099. A longer list stops at 700 and scrolls.
        const int height = std::min(list_->sizeHint().height() + 48, int(area.height() * 0.7));
        setGeometry(area.x(), area.bottom() - height + 1, area.width(), height);
    }
}

} // namespace ravelin::shell
