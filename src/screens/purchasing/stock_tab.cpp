#include "screens/purchasing/stock_tab.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/cart_banner.h"
#include "screens/purchasing/order_summary_tile.h"
#include "screens/purchasing/stock_list_model.h"
#include "screens/purchasing/row_list_view.h"
#include "screens/purchasing/stock_row_delegate.h"
#include "screens/purchasing/stock_section_header.h"
#include "utils/purchasing/order_summary.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ravelin::purchasing {

namespace {

// The tab's pages.
constexpr int kEmpty = 0;
constexpr int kRows = 1;
constexpr int kWaiting = 2;

} // namespace

StockTab::StockTab(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("stockTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    empty_ = ui::plainLabel(QStringLiteral("No mapped products yet.\nMap products in the Catalogue tab first."), pages_);
    empty_->setObjectName(QStringLiteral("stockEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    QPalette grey = empty_->palette();
    grey.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    empty_->setPalette(grey);
    pages_->addWidget(empty_);

    auto* content = new QWidget(pages_);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    banner_ = new CartBanner(container_, supplierId_, content);
    rows->addWidget(banner_);
    model_ = new StockListModel(this);
    list_ = rowListView(QStringLiteral("stockList"), content);
    delegate_ = new StockRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(model_);
    rows->addWidget(list_, 1);
    pages_->addWidget(content);
    // Until the first rows are in.
    pages_->addWidget(new QWidget(pages_));
    pages_->setCurrentIndex(kWaiting);
    connect(delegate_, &StockRowDelegate::cartPressed, this, &StockTab::toggleCart);

    const auto rowsChanged = [this](const auto&) { scheduleRows(); };
    ui::follow(this, container_, activeSupplierCatalogueProvider, rowsChanged, ui::Now::No);
    ui::follow(this, container_, allProductsCachedProvider, rowsChanged, ui::Now::No);
    ui::follow(this, container_, reorderThresholdsProvider, rowsChanged, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, rowsChanged, ui::Now::No);
    ui::follow(this, container_, supplierOrdersProvider, [this](const auto&) { refreshOrders(); }, ui::Now::No);
    ui::follow(this, container_, reorderCartProvider, [this](const auto&) { refreshCart(); }, ui::Now::No);
    startRows();
}

bool StockTab::showsRows() const { return pages_->currentIndex() == kRows; }

void StockTab::scheduleRows()
{
    // Several sources change together on a sync: the rows are worked out once for them.
    if (rowsPending_)
        return;
    rowsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rowsPending_ = false;
        startRows();
    });
}

void StockTab::startRows() { platform::startDetached(buildRows(), QStringLiteral("supplier stock rows")); }

QCoro::Task<> StockTab::buildRows()
{
    const int generation = ++generation_;
    const QPointer<StockTab> self(this);
    // Tens of thousands of catalogue rows and shop variants are gone through off the
    // window's thread; the values handed over are shared, never changed.
    StockTabRows rows = co_await QtConcurrent::run(stockTabRows, supplierId_,
        container_.read(activeSupplierCatalogueProvider), container_.read(allProductsCachedProvider).valueOr({}),
        container_.read(reorderThresholdsProvider), container_.read(suppliersProvider));
    // A newer build supersedes this one.
    if (!self || generation != generation_)
        co_return;
    const bool any = !rows.rows.isEmpty();
    model_->setRows(std::move(rows));
    model_->setRecentOrders(supplierOrdersNewestFirst(container_.read(supplierOrdersProvider), supplierId_));
    refreshCart();
    placeWidgets();
    pages_->setCurrentIndex(any ? kRows : kEmpty);
}

void StockTab::refreshOrders()
{
    model_->setRecentOrders(supplierOrdersNewestFirst(container_.read(supplierOrdersProvider), supplierId_));
    placeWidgets();
}

void StockTab::refreshCart()
{
    QSet<QString> held;
    for (const SupplierOrderLine& line : container_.read(reorderCartProvider).value(supplierId_))
        held.insert(line.shopifyVariantId);
    for (const int listRow : model_->setInCart(std::move(held)))
        list_->viewport()->update(StockRowDelegate::cartButtonRect(list_->visualRect(model_->index(listRow))));
}

QToolButton* StockTab::textButton(const QString& text, const QString& icon, const QString& route, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(ui::materialIcon(icon, palette().color(QPalette::Highlight), 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, route] {
        container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/") + supplierId_ + route);
    });
    return button;
}

void StockTab::placeWidgets()
{
    // The widgets they replace go once this turn of the event loop is over.
    newOrder_ = nullptr;
    stockCheck_ = nullptr;
    reorder_ = nullptr;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex at = model_->index(row);
        switch (model_->kindAt(row)) {
        case StockEntryKind::recentHeader:
            newOrder_ = textButton(QStringLiteral("New Order"), QStringLiteral("add"), QStringLiteral("/reorder"), nullptr);
            list_->setIndexWidget(at, new StockSectionHeader(QStringLiteral("Recent Orders"), newOrder_));
            break;
        case StockEntryKind::order: {
            auto* holder = new QWidget;
            auto* margins = new QHBoxLayout(holder);
            margins->setContentsMargins(8, 2, 8, 2);
            margins->addWidget(new OrderSummaryTile(container_, *model_->orderAt(row), holder));
            list_->setIndexWidget(at, holder);
            break;
        }
        case StockEntryKind::stockHeader: {
            auto* buttons = new QWidget;
            auto* pair = new QHBoxLayout(buttons);
            pair->setContentsMargins(0, 0, 0, 0);
            stockCheck_ = textButton(
                QStringLiteral("Stock Check"), QStringLiteral("checklist"), QStringLiteral("/stock-check"), buttons);
            reorder_ = textButton(QStringLiteral("Reorder"), QStringLiteral("shopping_cart"), QStringLiteral("/reorder"), buttons);
            pair->addWidget(stockCheck_);
            pair->addWidget(reorder_);
            list_->setIndexWidget(at, new StockSectionHeader(QStringLiteral("Stock Levels"), buttons));
            break;
        }
        case StockEntryKind::gap:
            break;
        case StockEntryKind::row:
            return;
        }
    }
}

void StockTab::toggleCart(int listRow)
{
    const StockRow* row = model_->rowAt(listRow);
    if (!row)
        return;
    ReorderCartNotifier& cart = container_.notifier(reorderCartProvider);
    const QString variantId = row->variantId();
    if (model_->inCart(variantId)) {
        cart.remove(supplierId_, variantId);
        return;
    }
    cart.addOrUpdate(supplierId_, cartLineFor(*row, model_->content().orderByBottle));
    if (const std::optional<AltSupplierInfo> cheaper = cheaperAlt(*row))
        ui::showTransientMessage(this, cheaperAltMessage(*cheaper));
}

} // namespace ravelin::purchasing
