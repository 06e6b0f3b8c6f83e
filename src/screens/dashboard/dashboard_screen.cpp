/*
 * Puts up one body to suit the state of the stored credentials: a progress ring, an error line, a
 * prompt to open Settings, or the dashboard itself. Each change of the configuration runs
 * showConnection, which swaps the body when the kind differs or the load failed. The dashboard
 * keeps its tile order in a list, and rebuild turns that list into a fresh page for the scroll
 * area, either as live tiles under the admin summary or as draggable rows. Drops go through
 * onReorder, which keeps the order, the tile pointers and the rows in step and then saves. Network
 * work is started detached, so the widgets wait for none of it.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/orders/customers_provider.h"
#include "providers/orders/orders_providers.h"
#include "providers/sales/dashboard_tile_order_provider.h"
#include "providers/sales/today_sales_provider.h"
#include "providers/shell/settings_tab_request.h"
#include "screens/dashboard/dashboard_sales_tiles.h"
#include "screens/dashboard/dashboard_tiles.h"
#include "screens/dashboard/help/dashboard_help.h"
#include "screens/online_store/catalogue_notice.h"
#include "state/provider_container.h"
#include "widgets/drag_reorder_list.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

// The page's column has its own spacing set to zero, so this is the whole gap between tiles. In
// customise mode it becomes each row's bottom margin instead, and so travels with the row when it
// is dragged.
constexpr int kTileGap = 12;

// What the screen's body is made for.
enum class ConnectionBody { loading, failed, dashboard, notConnected };

// The content may come without a parent: adding it to the column gives it to the holder, which
// then deletes it. The equal stretches above and below keep it in the middle at any height.
QWidget* centredDashboardLine(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->addStretch();
    column->addWidget(content, 0, Qt::AlignCenter);
    column->addStretch();
    return holder;
}

} // namespace

// The container is not stored, only captured by reference in the button's handler, so it must
// outlive this widget.
NotConfiguredBody::NotConfiguredBody(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardNotConfigured"));
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    auto* gear = new QLabel(this);
    gear->setPixmap(ui::materialPixmap(QStringLiteral("settings"), 64, tile_colour::kGrey, devicePixelRatioF()));
    column->addWidget(gear, 0, Qt::AlignCenter);
    QLabel* heading = ui::boldPlainLabel(QStringLiteral("Not connected"), this);
    heading->setObjectName(QStringLiteral("notConnectedHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px;"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* line = ui::plainLabel(QStringLiteral("Configure your Shopify API credentials to get started."), this);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    auto* settings = new QPushButton(ui::materialIcon(QStringLiteral("settings"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Go to Settings"), this);
    settings->setObjectName(QStringLiteral("goToSettings"));
    connect(settings, &QPushButton::clicked, this, [&container] { openDashboardRoute(container, QStringLiteral("/settings")); });
    column->addWidget(settings, 0, Qt::AlignCenter);
    column->addStretch();
}

// The saved order is copied into order_ here and not followed afterwards, so a later change made
// elsewhere does not move the tiles of a body already built. From then on order_ is what gets
// shown, and onReorder writes it back.
DashboardBody::DashboardBody(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), order_(container.read(dashboardTileOrderProvider))
{
    setObjectName(QStringLiteral("dashboardBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 0);
    QLabel* title = ui::boldPlainLabel(QStringLiteral("Dashboard"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px;"));
    bar->addWidget(title, 1);
    customise_ = ui::toolbarButton(QStringLiteral("tune"), QStringLiteral("Customise layout"), this);
    connect(customise_, &QToolButton::clicked, this, [this] { setCustomising(true); });
    bar->addWidget(customise_);
    refresh_ = ui::toolbarButton(QStringLiteral("refresh"), QString(), this);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    bar->addWidget(refresh_);
    help_ = ui::toolbarButton(QStringLiteral("help_outline"), QStringLiteral("Help"), this);
    connect(help_, &QToolButton::clicked, this, [this] { showDashboardHelp(this); });
    bar->addWidget(help_);
    done_ = new QToolButton(this);
    done_->setObjectName(QStringLiteral("customiseDone"));
    done_->setText(QStringLiteral("Done"));
    done_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    done_->setIcon(ui::materialIcon(QStringLiteral("check"), palette().color(QPalette::ButtonText), 18));
    connect(done_, &QToolButton::clicked, this, [this] { setCustomising(false); });
    bar->addWidget(done_);
    column->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    column->addWidget(scroll_, 1);
    // Comes after the buttons and the scroll area are made, since rebuild uses them all without
    // null checks.
    rebuild();
    // Once its first frame is up, as a stale catalogue is downloaded on opening.
    QTimer::singleShot(0, this, [this] { checkAutoRefresh(); });
}

void DashboardBody::setCustomising(bool on)
{
    // Without this test, setting the mode already in force would throw away every tile and build
    // it again.
    if (customising_ == on)
        return;
    customising_ = on;
    rebuild();
}

void DashboardBody::onReorder(qsizetype from, qsizetype dropPosition)
{
    // The old order is kept for two reasons: to tell whether the drop changed anything, and to
    // find which tile was dragged once order_ has been replaced. The index `from` must be valid in
    // it.
    const QList<DashboardTile> before = order_;
    order_ = tileOrderAfterDrop(order_, from, dropPosition);
    if (reorderList_ && order_ != before) {
        // The tiles stay as built: only their row moves.
        const qsizetype to = order_.indexOf(before[from]);
        // The row list is given the drop position as it reported it, while tiles_ needs the final
        // index, which is looked up in the new order. If A, B, C becomes B, A, C after dragging A,
        // then `from` is 0 and `to` is 1, whatever drop position led there. The lookup relies on
        // each tile being in the order once.
        reorderList_->moveRow(from, dropPosition);
        tiles_.move(from, to);
    } else if (order_ != before) {
        // Reached when the order changes with no drag list on show, as when this is called outside
        // customise mode: there are no rows to move, so the page is made anew.
        rebuild();
    }
    // Each drop is saved at once, not on Done, so leaving customise mode has nothing to write. A
    // drop that changes nothing is saved too.
    container_.notifier(dashboardTileOrderProvider).save(order_);
}

void DashboardBody::refresh()
{
    const QString source = QStringLiteral("dashboard-refresh");
    // The four jobs are started one after another without one waiting for the next. The tiles
    // learn of the results through the providers they follow, so nothing is redrawn from here.
    platform::startDetached(container_.notifier(productsProvider).downloadAll(), source);
    platform::startDetached(container_.notifier(ordersProvider).refresh(), source);
    platform::startDetached(container_.notifier(customersProvider).refresh(), source);
    platform::startDetached(container_.notifier(todaySalesProvider).refresh(), source);
}

void DashboardBody::checkAutoRefresh()
{
    // A download under way is not started again. The catalogue also shows loading while
    // it is first read from the cache, which is no download and does not hold the check.
    if (container_.read(catalogueDownloadProvider).phase == CatalogueDownloadStatus::Phase::running)
        return;
    // The age is judged from the time the cache was filled, the current clock and the refresh
    // setting in hours. The clock is itself a provider holding a function, hence the second pair
    // of brackets.
    if (catalogueDownloadDue(container_.read(productsCachedAtProvider), container_.read(clockProvider)(),
            int(container_.read(productAutoRefreshHoursProvider))))
        platform::startDetached(container_.notifier(productsProvider).downloadAll(), QStringLiteral("dashboard-auto-refresh"));
}

// Tiles that set up their own route or contents return straight from the switch. Only the two
// plain action tiles break out of it, to be given their path by the shared call at the end. A new
// tile kind must do one or the other, as `card` is null until a case sets it.
QWidget* DashboardBody::buildTile(DashboardTile tile, QWidget* parent)
{
    TileCard* card = nullptr;
    QString path;
    switch (tile) {
    case DashboardTile::products: return new ProductsCard(container_, parent);
    case DashboardTile::orders: return new OrdersCard(container_, parent);
    case DashboardTile::supplierOrders: return new SupplierOrdersCard(container_, parent);
    case DashboardTile::todaySales: return new TodaySalesCard(container_, parent);
    case DashboardTile::customers: return customersCard(container_, parent);
    case DashboardTile::reorderRules: return reorderRulesCard(container_, parent);
    case DashboardTile::restockTransfer:
        card = new ActionTile(QStringLiteral("swap_horiz"), QStringLiteral("Create Restock Transfer"),
            QStringLiteral("Pick stock and move it between locations"), parent);
        card->setObjectName(QStringLiteral("restockTransferTile"));
        path = QStringLiteral("/restock");
        break;
    case DashboardTile::viewReorderList:
        card = new ActionTile(QStringLiteral("shopping_cart"), QStringLiteral("View Reorder List"),
            QStringLiteral("Items that have fallen below reorder threshold"), parent);
        card->setObjectName(QStringLiteral("viewReorderListTile"));
        path = QStringLiteral("/suppliers/reorder");
        break;
    case DashboardTile::spotCheck: return new SpotCheckTile(container_, parent);
    case DashboardTile::salesVsLastYear: return new SalesVsLastYearCard(container_, parent);
    }
    card->opens(container_, path);
    return card;
}

void DashboardBody::rebuild()
{
    customise_->setVisible(!customising_);
    refresh_->setVisible(!customising_);
    help_->setVisible(!customising_);
    done_->setVisible(customising_);
    // These pointers refer to widgets of the page about to be replaced. They are emptied first so
    // that the accessors do not hand out widgets that are waiting to be deleted; admin_ stays null
    // in customise mode, and reorderList_ outside it.
    tiles_.clear();
    admin_ = nullptr;
    reorderList_ = nullptr;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // The scroll area measures the page it is handed (every tile's wrapped text) at its
    // viewport's width, which until the body is first shown is not the body's own: handed
    // while still empty, the page is measured once, at its width, when the body shows.
    // Shown, the page is handed whole, so that its tiles show with it.
    QWidget* old = nullptr;
    const bool handEmpty = !isVisible();
    if (handEmpty) {
        // The old page has to be taken out before the new one is set, because
        // QScrollArea::setWidget deletes the widget it holds on the spot. Taking it passes
        // ownership here, which allows the delayed deletion at the end.
        old = scroll_->takeWidget();
        scroll_->setWidget(page);
    }
    if (!customising_) {
        admin_ = new AdminSummaryCard(container_, page);
        column->addWidget(admin_);
        column->addSpacing(kTileGap);
        for (DashboardTile tile : order_) {
            QWidget* built = buildTile(tile, page);
            // The enum value is the index into the name table, so the two must stay in the same
            // order. The property lets a tile be identified without knowing its class.
            built->setProperty("tile", QLatin1String(kDashboardTileNames[std::size_t(tile)]));
            tiles_.append(built);
            column->addWidget(built);
            column->addSpacing(kTileGap);
        }
    } else {
        auto* strip = new QWidget(page);
        strip->setObjectName(QStringLiteral("customiseStrip"));
        const QColor primary = palette().color(QPalette::Highlight);
        // The selector names the strip, so the ground and rounded corners are not inherited by the
        // icon and label inside it. The alpha is written in place: a highlight of 0, 120, 215
        // gives rgba(0, 120, 215, 12%).
        strip->setStyleSheet(QStringLiteral("QWidget#customiseStrip { background: rgba(%1, %2, %3, 12%); border-radius: 8px; }")
                                 .arg(primary.red())
                                 .arg(primary.green())
                                 .arg(primary.blue()));
        auto* stripRow = new QHBoxLayout(strip);
        stripRow->addWidget(tileIcon(QStringLiteral("drag_handle"), primary, 20, strip));
        stripRow->addWidget(ui::plainLabel(QStringLiteral("Drag tiles to reorder \u2014 tap Done when finished"), strip), 1);
        column->addWidget(strip);
        column->addSpacing(kTileGap);
        reorderList_ = new ui::DragReorderList(page);
        reorderList_->setObjectName(QStringLiteral("tileReorderList"));
        for (DashboardTile tile : order_) {
            auto* row = new QWidget(reorderList_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, kTileGap);
            QLabel* handle = tileIcon(QStringLiteral("drag_handle"), tile_colour::kGrey, 22, row);
            handle->setCursor(Qt::OpenHandCursor);
            line->addWidget(handle);
            // These are full tiles, following their providers as in the normal view, so their
            // figures keep up while the layout is being changed.
            QWidget* built = buildTile(tile, row);
            built->setProperty("tile", QLatin1String(kDashboardTileNames[std::size_t(tile)]));
            // In customise mode a tile only moves.
            built->setAttribute(Qt::WA_TransparentForMouseEvents);
            tiles_.append(built);
            line->addWidget(built, 1);
            // The handle is passed along with the row to serve as its grip. Rows are added in the
            // order of order_, which keeps row number, tiles_ index and order_ index equal;
            // onReorder depends on that.
            reorderList_->addRow(row, handle);
        }
        connect(reorderList_, &ui::DragReorderList::moved, this,
            [this](qsizetype from, qsizetype to) { onReorder(from, to); });
        column->addWidget(reorderList_);
    }
    column->addStretch();
    if (!handEmpty) {
        old = scroll_->takeWidget();
        scroll_->setWidget(page);
    }
    // The page that goes may be the sender of the drop that rebuilt it.
    if (old)
        old->deleteLater();
}

DashboardScreen::DashboardScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    notice_ = new online_store::CatalogueNotice(container, this);
    notice_->offerConnectionSettings([&container] { openSettingsAt(container, kConnectionSettingsTab); });
    column_->addWidget(notice_);
    // The handler ignores the value it is passed, because showConnection reads the provider
    // itself. The immediate call is declined here and made explicitly on the next line.
    ui::follow(this, container_, configProvider, [this](const auto&) { showConnection(); }, ui::Now::No);
    showConnection();
}

void DashboardScreen::showConnection()
{
    const state::AsyncValue<std::optional<AppCredentials>> config = container_.read(configProvider);
    ConnectionBody kind = ConnectionBody::notConnected;
    // A value is looked for before an error or a loading state, so a configuration that still
    // carries one while it is reloaded, or after a reload failed, keeps its body. Present but
    // incomplete credentials count as not connected.
    if (config.isData() || config.hasValue()) {
        const std::optional<AppCredentials>& credentials = *config.value();
        kind = credentials && credentials->isConfigured() ? ConnectionBody::dashboard : ConnectionBody::notConnected;
    } else if (config.hasError()) {
        kind = ConnectionBody::failed;
    } else {
        kind = ConnectionBody::loading;
    }
    // Keeping the body preserves its scroll position and customise mode when settings change
    // without changing the kind. A failure is rebuilt each time since its text may differ. The
    // initial -1 matches no kind, so the first call gets past this test.
    if (int(kind) == shownKind_ && kind != ConnectionBody::failed)
        return;
    shownKind_ = int(kind);
    if (body_) {
        // Deletion waits for the event loop, as the call may come from within the old body. Hiding
        // it first takes it out of the layout's reckoning, so that the two bodies do not share the
        // space meanwhile.
        body_->hide();
        body_->deleteLater();
    }
    switch (kind) {
    case ConnectionBody::loading:
        body_ = centredDashboardLine(new ui::ProgressRing(32, palette().color(QPalette::Highlight)), this);
        break;
    case ConnectionBody::failed:
        body_ = centredDashboardLine(ui::plainLabel(QStringLiteral("Error: ") + config.error(), nullptr), this);
        break;
    case ConnectionBody::dashboard: body_ = new DashboardBody(container_, this); break;
    case ConnectionBody::notConnected: body_ = new NotConfiguredBody(container_, this); break;
    }
    column_->addWidget(body_, 1);
}

} // namespace ravelin::sales
