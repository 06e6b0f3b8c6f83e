/*
 * Draws the dashboard's tiles from provider state, each as a card that can be tapped or holds rows
 * that can. Most of the cards with several figures follow their providers, and on a change clear
 * their body, work out a summary from the current values and build their widgets again. The
 * product card differs in gathering changes into one redraw per turn of the event loop. The
 * single-figure cards keep their widgets and only replace the text. Constructors that follow with
 * ui::Now::No draw once themselves after the follows are set, so the first drawing happens once
 * and not per provider.
 */
#include "screens/dashboard/dashboard_tiles.h"

#include "design/widgets/theme.h"
#include "providers/device_providers.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/orders/customers_provider.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "utils/sales/dashboard_figures.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

// Read from the widget's palette at each call, so a card that redraws picks up the highlight
// colour then in force.
QColor primaryOf(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

// A zero is greyed so that only counts needing attention stand out: 3 out of stock is orange, 0 is
// grey.
QColor countColour(int count, const QColor& whenAny) { return count > 0 ? whenAny : tile_colour::kGrey; }

// The status chip of a purchase order: its label in its colour on a pale ground of it.
QLabel* supplierOrderChip(SupplierOrderStatus status, QWidget* parent)
{
    // Gives the chip a defined colour even for a status value that none of the cases below
    // matches.
    QColor colour = tile_colour::kOrange;
    switch (status) {
    case SupplierOrderStatus::draft: colour = tile_colour::kOrange; break;
    case SupplierOrderStatus::sent: colour = tile_colour::kBlue; break;
    case SupplierOrderStatus::received: colour = tile_colour::kGreen; break;
    case SupplierOrderStatus::partial: colour = tile_colour::kTeal; break;
    }
    QLabel* chip = tileChip(supplierOrderStatusLabel(status), colour, 0.15, 11, QFont::DemiBold, parent);
    chip->setObjectName(QStringLiteral("statusChip"));
    return chip;
}

} // namespace

ProductsCard::ProductsCard(state::ProviderContainer& container, QWidget* parent) : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("productsCard"));
    opens(container_, QStringLiteral("/products"));
    // A change of the catalogue changes the list, its time and the notifier together:
    // the tile draws once for them.
    const auto redrawSoon = [this](const auto&) { scheduleRedraw(); };
    // The handler takes any provider's value and drops it, as redraw reads everything afresh; that
    // is why one lambda can serve three providers of different types.
    ui::follow(this, container_, productsCachedProvider, redrawSoon, ui::Now::No);
    ui::follow(this, container_, productsCachedAtProvider, redrawSoon, ui::Now::No);
    ui::follow(this, container_, productAutoRefreshHoursProvider, redrawSoon, ui::Now::No);
    // Only the loading flag of the download counts here, not its pages.
    ui::follow(
        this, container_, productsProvider,
        [this](const state::AsyncValue<Catalogue>& catalogue) {
            if (catalogue.isLoading() != downloading_)
                scheduleRedraw();
        },
        ui::Now::No);
    // The first drawing is done directly and not through scheduleRedraw, so the card has its
    // contents before the constructor returns. It also sets downloading_, which the handler above
    // compares against.
    redraw();
}

// Joins several changes into one redraw: the first sets the flag and queues the work, and the rest
// return early. If the list, its time and the loading flag change in the same turn, the
// catalogue's stock is counted once and not three times.
void ProductsCard::scheduleRedraw()
{
    if (redrawPending_)
        return;
    redrawPending_ = true;
    // Having the card as context drops the call if the card is deleted before the event loop gets
    // to it, as happens when the dashboard is rebuilt.
    QTimer::singleShot(0, this, [this] {
        // Cleared before drawing, so that a change arriving during the redraw can queue another
        // and is not lost.
        redrawPending_ = false;
        redraw();
    });
}

void ProductsCard::redraw()
{
    // Records the loading state that this drawing shows. Pages that arrive while it stays true
    // cause no redraw, and the switch to false causes one.
    downloading_ = container_.read(productsProvider).isLoading();
    const state::AsyncValue<Catalogue> cached = container_.read(productsCachedProvider);
    // While the catalogue is loading the cached list is passed over even if it is there, so no
    // count is shown that is about to change. The pointer looks into `cached`, which must
    // therefore live as long as it is used.
    const Catalogue* catalogue = downloading_ ? nullptr : cached.valueOrNull();
    const CatalogueStock stock = catalogue ? catalogueStock(*catalogue) : CatalogueStock{};
    // The age is worked out from the clock at the time of drawing, with the refresh hours deciding
    // whether it counts as stale.
    const CacheAgeInfo age = cacheAgeInfo(container_.read(productsCachedAtProvider), container_.read(clockProvider)(),
        int(container_.read(productAutoRefreshHoursProvider)));
    clearBody();
    // An ellipsis stands for a count not yet known, which keeps it distinct from a real catalogue
    // of 0 products.
    QLabel* figure = tileFigure(catalogue ? QString::number(stock.total) : QStringLiteral("\u2026"), this);
    body()->addWidget(tileHeader(QStringLiteral("inventory_2"), primaryOf(this), QStringLiteral("Products"), figure, true, this));
    QLabel* ageLine = tileCaption(age.text, this);
    ageLine->setObjectName(QStringLiteral("cacheAge"));
    QPalette tone = ageLine->palette();
    tone.setColor(QPalette::WindowText, age.stale ? tile_colour::kOrange : tile_colour::kGrey);
    ageLine->setPalette(tone);
    // The staleness is also kept as a property, so it can be read without comparing colours.
    ageLine->setProperty("stale", age.stale);
    body()->addWidget(ageLine);
    // The breakdown is left out while there is no catalogue, since the default stock figures would
    // otherwise read as nothing in stock.
    if (catalogue) {
        body()->addWidget(tileDivider(this));
        body()->addWidget(new BreakdownRow(QStringLiteral("In stock"), QString::number(stock.inStock), tile_colour::kGreen, this));
        body()->addWidget(new BreakdownRow(QStringLiteral("Out of stock"), QString::number(stock.outOfStock()),
            countColour(stock.outOfStock(), tile_colour::kOrange), this));
    }
    markRedrawn();
}

SupplierOrdersCard::SupplierOrdersCard(state::ProviderContainer& container, QWidget* parent)
    : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("supplierOrdersCard"));
    opens(container_, QStringLiteral("/suppliers"));
    const auto redrawNow = [this](const auto&) { redraw(); };
    ui::follow(this, container_, supplierOrdersProvider, redrawNow, ui::Now::No);
    // The suppliers are followed for their names alone: they can load after the orders, and the
    // rows must then be drawn again with the right name.
    ui::follow(this, container_, suppliersProvider, redrawNow, ui::Now::No);
    redraw();
}

// Orders and supplier names are read together on each drawing and joined by supplier id. The name
// table is made once, so each active order costs a lookup and not a search through the suppliers.
void SupplierOrdersCard::redraw()
{
    const SupplierOrdersSummary summary = supplierOrdersSummary(container_.read(supplierOrdersProvider));
    const QHash<QString, QString> names = supplierNamesById(container_.read(suppliersProvider));
    clearBody();
    body()->addWidget(tileHeader(QStringLiteral("local_shipping"), primaryOf(this), QStringLiteral("Supplier Orders"),
        tileFigure(QString::number(summary.all), this), true, this));
    body()->addWidget(tileDivider(this));
    body()->addWidget(new BreakdownRow(QStringLiteral("Draft"), QString::number(summary.draft),
        countColour(summary.draft, tile_colour::kOrange), this));
    body()->addWidget(new BreakdownRow(QStringLiteral("Sent"), QString::number(summary.sent),
        countColour(summary.sent, tile_colour::kBlue), this));
    body()->addWidget(
        new BreakdownRow(QStringLiteral("Received"), QString::number(summary.received), tile_colour::kGreen, this));
    // With no active orders the divider and the caption go as well, so the card does not end in an
    // empty section.
    if (!summary.active.isEmpty()) {
        body()->addWidget(tileDivider(this));
        body()->addWidget(tileCaption(QStringLiteral("Active Orders"), this));
        for (const SupplierOrder& order : summary.active) {
            auto* row = new SupplierOrderRow(order, supplierShownName(names, order.supplierId), this);
            // The id is copied into the handler because `order` belongs to the local summary,
            // which is gone by the time the row is tapped.
            connect(row, &TapRow::tapped, this, [this, id = order.id] {
                openDashboardRoute(container_, QStringLiteral("/suppliers/orders/") + id);
            });
            body()->addWidget(row);
        }
    }
    markRedrawn();
}

// The order's id and the supplier's shown name are copied into the row, so it does not depend on
// the order it was made from.
SupplierOrderRow::SupplierOrderRow(const SupplierOrder& order, const QString& supplierName, QWidget* parent)
    : TapRow(parent), orderId_(order.id), supplierName_(supplierName)
{
    setObjectName(QStringLiteral("supplierOrderRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* supplier = ui::boldPlainLabel(supplierName, this);
    supplier->setWordWrap(false);
    names->addWidget(supplier);
    // The creation time is turned to local time before its date is taken. An order made at 23:30
    // UTC shows the next day's date where the clock is an hour ahead.
    names->addWidget(tileCaption(order.createdAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")), this));
    row->addLayout(names, 1);
    row->addWidget(supplierOrderChip(order.status, this));
    row->addWidget(tileIcon(QStringLiteral("chevron_right"), tile_colour::kGrey, 16, this));
}

// The header is built once with an ellipsis as its figure, and value_ keeps that label so setValue
// can change it in place. Nothing here loads data; the functions that make the card connect it to
// a provider.
StatCard::StatCard(const QString& title, const QString& icon, QWidget* parent) : TileCard(parent)
{
    setTappable(true);
    value_ = tileFigure(QStringLiteral("\u2026"), this);
    body()->addWidget(tileHeader(icon, primaryOf(this), title, value_, true, this));
}

void StatCard::setValue(const QString& value)
{
    value_->setText(value);
    // Called for each value set, even one equal to the text already there, just as the other cards
    // do at the end of their redraw.
    markRedrawn();
}

QString StatCard::value() const { return value_->text(); }

// The caller's parent owns the card. The follow is tied to the card itself, and its handler
// captures the plain pointer, so both need the card as the follow's owner and not the parent.
StatCard* customersCard(state::ProviderContainer& container, QWidget* parent)
{
    auto* card = new StatCard(QStringLiteral("Customers"), QStringLiteral("people"), parent);
    card->setObjectName(QStringLiteral("customersCard"));
    card->opens(container, QStringLiteral("/customers"));
    ui::follow(card, container, customersProvider, [card](const state::AsyncValue<QList<ShopifyCustomer>>& customers) {
        // A list is preferred to an error or loading state, so a reload that keeps the old list
        // leaves the count standing. Without one, a failure reads "Error" and anything else shows
        // the ellipsis.
        if (const QList<ShopifyCustomer>* list = customers.valueOrNull())
            card->setValue(QString::number(list->size()));
        else
            card->setValue(customers.hasError() ? QStringLiteral("Error") : QStringLiteral("\u2026"));
    });
    return card;
}

StatCard* reorderRulesCard(state::ProviderContainer& container, QWidget* parent)
{
    auto* card = new StatCard(QStringLiteral("Reorder Rules"), QStringLiteral("shopping_cart"), parent);
    card->setObjectName(QStringLiteral("reorderRulesCard"));
    card->opens(container, QStringLiteral("/suppliers/reorder"));
    // This provider hands over a plain list with no loading or error state, so the count can be
    // shown directly, and an empty list reads 0.
    ui::follow(card, container, reorderThresholdsProvider,
        [card](const QList<ReorderThreshold>& rules) { card->setValue(QString::number(rules.size())); });
    return card;
}

// The text is fixed, so there is no provider to follow and no redraw. The tile is made tappable
// but has no destination until its creator calls opens.
ActionTile::ActionTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent) : TileCard(parent)
{
    setTappable(true);
    auto* row = new QHBoxLayout;
    row->addWidget(tileIcon(icon, primaryOf(this), 24, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* heading = ui::boldPlainLabel(title, this);
    heading->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(heading);
    texts->addWidget(tileCaption(subtitle, this));
    row->addLayout(texts, 1);
    row->addWidget(tileIcon(QStringLiteral("chevron_right"), tile_colour::kGrey, 18, this));
    body()->addLayout(row);
}

SpotCheckTile::SpotCheckTile(state::ProviderContainer& container, QWidget* parent) : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("spotCheckTile"));
    opens(container_, QStringLiteral("/stock-take/spot-check"));
    const auto redrawNow = [this](const auto&) { redraw(); };
    // Both session lists feed one summary, so a session that moves from active to finished can
    // change either, and a change of each has to redraw the tile.
    ui::follow(this, container_, activeSpotChecksProvider, redrawNow, ui::Now::No);
    ui::follow(this, container_, todaySpotChecksProvider, redrawNow, ui::Now::No);
    redraw();
}

void SpotCheckTile::redraw()
{
    const SpotCheckSummary summary =
        spotCheckSummary(container_.read(activeSpotChecksProvider), container_.read(todaySpotChecksProvider));
    clearBody();
    auto* row = new QHBoxLayout;
    QLabel* icon = nullptr;
    // The empty case must be tested first: with 0 sessions, 0 done would equal 0 sessions and show
    // the green tick. After it, 3 done of 3 is green and 2 of 3 is amber.
    if (summary.sessions == 0)
        icon = tileIcon(QStringLiteral("manage_search"), palette().color(QPalette::Mid), 24, this);
    else if (summary.done == summary.sessions)
        icon = tileIcon(QStringLiteral("check_circle"), tile_colour::kGreen, 24, this);
    else
        icon = tileIcon(QStringLiteral("manage_search"), tile_colour::kAmber, 24, this);
    icon->setObjectName(QStringLiteral("spotCheckIcon"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* heading = ui::boldPlainLabel(QStringLiteral("Today's Spot Check"), this);
    heading->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(heading);
    QLabel* subtitle = tileCaption(spotCheckSubtitle(summary), this);
    subtitle->setObjectName(QStringLiteral("spotCheckSubtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(tileIcon(QStringLiteral("chevron_right"), tile_colour::kGrey, 18, this));
    body()->addLayout(row);
    markRedrawn();
}

// The card itself is given no route, unlike the tiles, because its rows lead to different screens.
AdminSummaryCard::AdminSummaryCard(state::ProviderContainer& container, QWidget* parent)
    : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("adminSummaryCard"));
    const auto redrawNow = [this](const auto&) { redraw(); };
    ui::follow(this, container_, invoicesProvider, redrawNow, ui::Now::No);
    ui::follow(this, container_, supplierOrdersProvider, redrawNow, ui::Now::No);
    // The statements arrive after the card is first drawn: without this the last import
    // would read "Never" until an invoice changed.
    ui::follow(this, container_, bankStatementsProvider, redrawNow, ui::Now::No);
    redraw();
}

// The row and its labels are children of the card and go into its body, so they belong to one
// drawing and are made again by the next. The path is copied into the tap handler, which outlives
// the call.
void AdminSummaryCard::addRow(const QString& icon, const QColor& iconColour, const QString& label, const QString& value,
    const std::optional<QColor>& valueColour, const QString& path)
{
    auto* row = new TapRow(this);
    row->setObjectName(QStringLiteral("adminRow"));
    row->setProperty("label", label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QLabel* mark = tileIcon(icon, iconColour, 18, row);
    mark->setObjectName(QStringLiteral("adminIcon"));
    line->addWidget(mark);
    QLabel* text = ui::plainLabel(label, row);
    text->setWordWrap(false);
    line->addWidget(text, 1);
    QLabel* shown = ui::boldPlainLabel(value, row);
    shown->setObjectName(QStringLiteral("value"));
    shown->setWordWrap(false);
    // With no colour given, the value keeps the label's normal text colour and the property stays
    // unset, so the absence of emphasis can be told apart from an explicit colour.
    if (valueColour) {
        setTileTextColour(shown, *valueColour);
        shown->setProperty("valueColour", *valueColour);
    }
    line->addWidget(shown);
    line->addWidget(tileIcon(QStringLiteral("chevron_right"), tile_colour::kGrey, 16, row));
    connect(row, &TapRow::tapped, this, [this, path] { openDashboardRoute(container_, path); });
    body()->addWidget(row);
}

// All the counts come from one summary taken at a single reading of the clock, so the overdue and
// due-soon rows are judged against the same moment.
void AdminSummaryCard::redraw()
{
    const AdminSummary summary = adminSummary(
        container_.read(invoicesProvider), container_.read(supplierOrdersProvider), container_.read(clockProvider)());
    // Asked of the notifier and not read as provider state. It gives no date when there is none to
    // report, which becomes "Never" further down.
    const std::optional<QDateTime> lastImport = container_.notifier(bankStatementsProvider).latestStatementDate();
    const QColor error = design::errorColour(palette());
    const QString invoices = QStringLiteral("/finance/invoices");
    clearBody();
    body()->addWidget(tileHeader(QStringLiteral("admin_panel_settings"), primaryOf(this), QStringLiteral("Admin Summary"),
        nullptr, false, this));
    body()->addWidget(tileDivider(this));
    // The icon and the value are coloured by the same test, so they agree: with 2 overdue both
    // take the error colour, and with 0 the icon is grey and the value plain.
    const bool overdue = summary.overdue > 0;
    addRow(QStringLiteral("warning"), overdue ? error : tile_colour::kGrey, QStringLiteral("Overdue invoices"),
        overdueInvoicesText(summary), overdue ? std::optional<QColor>(error) : std::nullopt, invoices);
    const bool dueSoon = summary.dueWithinWeek > 0;
    addRow(QStringLiteral("schedule"), dueSoon ? tile_colour::kOrange : tile_colour::kGrey,
        QStringLiteral("Due within 7 days"), QString::number(summary.dueWithinWeek),
        dueSoon ? std::optional<QColor>(tile_colour::kOrange) : std::nullopt, invoices);
    const bool undated = summary.withoutDueDate > 0;
    addRow(QStringLiteral("event_busy"), undated ? error : tile_colour::kGrey, QStringLiteral("No due date set"),
        QString::number(summary.withoutDueDate), undated ? std::optional<QColor>(error) : std::nullopt, invoices);
    // Pending orders are ordinary work and not a warning, so only the icon lights up, in the
    // highlight colour, and the value stays plain.
    addRow(QStringLiteral("local_shipping"), summary.pendingSupplierOrders > 0 ? primaryOf(this) : tile_colour::kGrey,
        QStringLiteral("Pending supplier orders"), QString::number(summary.pendingSupplierOrders), std::nullopt,
        QStringLiteral("/suppliers"));
    body()->addWidget(tileDivider(this));
    // The locale is fixed so that the month's short name is in English whatever the device's
    // language. The statement's time is made local before the date is taken, so it is the day as
    // seen at the till.
    const QString imported = lastImport
        ? QLocale(QLocale::English, QLocale::UnitedKingdom).toString(lastImport->toLocalTime().date(), QStringLiteral("d MMM yyyy"))
        : QStringLiteral("Never");
    addRow(QStringLiteral("account_balance"), tile_colour::kGrey, QStringLiteral("Last bank import"), imported, std::nullopt,
        QStringLiteral("/finance/bank"));
    markRedrawn();
}

} // namespace ravelin::sales
