/*
 * Shows the online-store orders with chips and fields that narrow them, and prints or exports what
 * is listed. A click changes the shared filter, the screen's own date range or the orders
 * notifier; provider changes come back through ordersChanged() and filterChanged(), and rebuild()
 * then works out the visible list from the index and picks the page of the stack. The filter lives
 * in a provider, but the date range is a member, so setting it needs a rebuild by hand. Output
 * starts from a copy of the shown orders, reads them whole in a detached coroutine, and checks
 * after waiting whether the screen still exists.
 */
#include "screens/orders/orders_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/orders/orders_providers.h"
#include "providers/platform_providers.h"
#include "screens/orders/help/orders_help.h"
#include "screens/orders/order_list_model.h"
#include "screens/orders/order_list_view.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/document_output.h"
#include "utils/orders/order_list_documents.h"
#include "widgets/page_header.h"
#include "widgets/pdf_printing.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"
#include "widgets/toolbar_button.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace ravelin::orders {

namespace {

const QString kShortDate = QStringLiteral("dd/MM/yyyy");
// The order here is the order of the status chips on screen. syncChips() pairs chip i with entry
// i, so the chips must be made by looping over this array.
constexpr std::array kStatuses{OrderFilter::all, OrderFilter::unfulfilled, OrderFilter::scheduled, OrderFilter::unpaid,
    OrderFilter::fulfilled};

// These values are used as indexes into stack_, so they must follow the order in which the
// constructor adds the pages.
enum Page { spinnerPage, errorPage, emptyPage, listPage };

// A checkable button flips itself before its clicked handler runs, so the look of a chip can run
// ahead of the filter until syncChips() sets it again. With TabFocus a mouse click leaves the
// keyboard focus where it was, for instance in the search field.
QPushButton* chip(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QFrame* verticalDivider(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::VLine);
    return rule;
}

// Takes out the items from index keep onwards; with keep 1, a row of label, "All", one name and a
// stretch loses its last three. takeAt() hands the item over, so it is deleted here, but its
// widget is a separate object. The widget goes through deleteLater() because it may be the very
// chip whose clicked signal is still being handled.
void clearLayout(QHBoxLayout* layout, int keep)
{
    while (layout->count() > keep) {
        QLayoutItem* item = layout->takeAt(keep);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// The vertical layout is installed first because buildHeader() and buildFilters() append to
// layout(). The order of the calls is the order on screen, from header down to the stack.
OrdersScreen::OrdersScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("ordersScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    buildFilters();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ordersLoading"));
    // An empty range of 0 to 0 makes Qt draw a moving bar with no known end; ordersChanged() shows
    // it while the provider is loading.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(3);
    layout->addWidget(progress_);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);

    // The pages are added as spinner, error, empty and list, giving them indexes 0 to 3 to match
    // the Page enum. A new page needs its place in both.
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("ordersBody"));
    auto* spinner = new QWidget(stack_);
    auto* spinnerLayout = new QVBoxLayout(spinner);
    spinnerLayout->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), spinner), 0, Qt::AlignCenter);
    stack_->addWidget(spinner);
    error_ = ui::plainLabel(QString(), stack_);
    error_->setObjectName(QStringLiteral("ordersError"));
    error_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(error_);
    empty_ = ui::plainLabel(QStringLiteral("No orders found"), stack_);
    empty_->setObjectName(QStringLiteral("noOrders"));
    empty_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(empty_);
    list_ = new OrderListView(container_, this, stack_);
    stack_->addWidget(list_);
    layout->addWidget(stack_, 1);

    ui::follow(this, container_, ordersProvider, [this](const auto&) { ordersChanged(); }, ui::Now::No);
    ui::follow(this, container_, ordersFilterProvider, [this](const auto&) { filterChanged(); }, ui::Now::No);
    // The first fill is done by hand as the last step, since it reaches the progress bar, the
    // chips, the print button and the stack, which must exist by then.
    ordersChanged();
}

void OrdersScreen::buildHeader()
{
    auto* header = new ui::PageHeader(QStringLiteral("Orders"), ui::PageHeader::Back::None, this);
    expand_ = ui::toolbarButton(QStringLiteral("unfold_more"), QStringLiteral("Expand all"), header, 20);
    expand_->setObjectName(QStringLiteral("expandAll"));
    // The list is made later in the constructor, so it may be used inside this handler but not in
    // the body of buildHeader(). Tooltip and icon are read back after the flip and name what the
    // next click will do: once expanded, the button offers "Collapse all".
    connect(expand_, &QToolButton::clicked, this, [this] {
        list_->setExpandAll(!list_->expandAll());
        expand_->setToolTip(list_->expandAll() ? QStringLiteral("Collapse all") : QStringLiteral("Expand all"));
        expand_->setIcon(ui::materialIcon(list_->expandAll() ? QStringLiteral("unfold_less") : QStringLiteral("unfold_more"),
            palette().color(QPalette::ButtonText), 20));
    });
    header->addBarWidget(expand_);
    print_ = ui::toolbarButton(QStringLiteral("print"), QStringLiteral("Print orders"), header, 20);
    print_->setObjectName(QStringLiteral("printOrders"));
    connect(print_, &QToolButton::clicked, this, &OrdersScreen::printOrders);
    header->addBarWidget(print_);
    auto* more = ui::toolbarButton(QStringLiteral("more_vert"), QString(), header, 20);
    more->setObjectName(QStringLiteral("ordersMenu"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("Export CSV"), this, &OrdersScreen::exportCsv)->setObjectName(QStringLiteral("exportCsv"));
    menu->addAction(QStringLiteral("Save as PDF"), this, &OrdersScreen::savePdf)->setObjectName(QStringLiteral("savePdf"));
    more->setMenu(menu);
    header->addBarWidget(more);
    auto* refresh = ui::toolbarButton(QStringLiteral("refresh"), QString(), header, 20);
    refresh->setObjectName(QStringLiteral("refreshOrders"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        platform::startDetached(container_.notifier(ordersProvider).refresh(), QStringLiteral("orders refresh"));
    });
    header->addBarWidget(refresh);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showOrdersHelp(this); });
    // The cast holds because the constructor installed a QVBoxLayout before calling this; another
    // kind of layout there would break it.
    static_cast<QVBoxLayout*>(layout())->addWidget(header);
}

// Builds the search field, location row, status chips, sort row and bar of active filters. The
// chips get their checked state later, from syncChips() and rebuildLocationRow(), so the handlers
// here change the filter and do not read the button.
void OrdersScreen::buildFilters()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 8, 12, 4);
    column->setSpacing(6);

    search_ = new QLineEdit(panel);
    search_->setObjectName(QStringLiteral("orderSearch"));
    search_->setPlaceholderText(QStringLiteral("Search by order number or customer…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText)),
        QLineEdit::LeadingPosition);
    QAction* clear = search_->addAction(
        ui::materialIcon(QStringLiteral("clear"), palette().color(QPalette::ButtonText)), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setVisible(false);
    connect(search_, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    // Clearing the field fires textChanged but not returnPressed, so the empty search has to be
    // submitted explicitly to reach the notifier.
    connect(clear, &QAction::triggered, this, [this] {
        search_->clear();
        submitSearch(QString());
    });
    // Typing alone starts no search; the text is sent when Enter is pressed.
    connect(search_, &QLineEdit::returnPressed, this, [this] { submitSearch(search_->text()); });
    column->addWidget(search_);

    locationRow_ = new QWidget(panel);
    locationRow_->setObjectName(QStringLiteral("locationRow"));
    locationChips_ = new QHBoxLayout(locationRow_);
    locationChips_->setContentsMargins(0, 0, 0, 0);
    QLabel* label = ui::plainLabel(QStringLiteral("Location:"), locationRow_);
    label->setStyleSheet(QStringLiteral("color:grey;"));
    locationChips_->addWidget(label);
    column->addWidget(locationRow_);

    auto* statusRow = new QHBoxLayout;
    for (const OrderFilter status : kStatuses) {
        QPushButton* button = chip(orderFilterLabel(status), QStringLiteral("statusChip"), panel);
        connect(button, &QPushButton::clicked, this, [this, status] { setStatus(status); });
        statusChips_.append(button);
        statusRow->addWidget(button);
    }
    statusRow->addWidget(verticalDivider(panel));
    activeOnly_ = chip(QStringLiteral("Active only"), QStringLiteral("activeOnly"), panel);
    // The handler flips the stored flag rather than copying the button's checked state, so the
    // filter stays the one source and the chip follows it.
    connect(activeOnly_, &QPushButton::clicked, this, [this] { updateFilter([](OrdersFilter& f) { f.hideSettled = !f.hideSettled; }); });
    statusRow->addWidget(activeOnly_);
    hideTastings_ = chip(QStringLiteral("Hide tastings"), QStringLiteral("hideTastings"), panel);
    connect(hideTastings_, &QPushButton::clicked, this,
        [this] { updateFilter([](OrdersFilter& f) { f.hideTastings = !f.hideTastings; }); });
    statusRow->addWidget(hideTastings_);
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    // The sort row scrolls sideways in a narrow window instead of forcing the whole panel wider.
    auto* sortScroll = new QScrollArea(panel);
    sortScroll->setFrameShape(QFrame::NoFrame);
    sortScroll->setWidgetResizable(true);
    sortScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sortHost = new QWidget(sortScroll);
    auto* sortRow = new QHBoxLayout(sortHost);
    sortRow->setContentsMargins(0, 0, 0, 0);
    groupChip_ = chip(QStringLiteral("Group by location"), QStringLiteral("groupByLocation"), sortHost);
    connect(groupChip_, &QPushButton::clicked, this,
        [this] { updateFilter([](OrdersFilter& f) { f.groupByLocation = !f.groupByLocation; }); });
    sortRow->addWidget(groupChip_);
    groupDivider_ = verticalDivider(sortHost);
    sortRow->addWidget(groupDivider_);
    newestFirst_ = chip(QStringLiteral("Newest first"), QStringLiteral("newestFirst"), sortHost);
    connect(newestFirst_, &QPushButton::clicked, this, [this] { updateFilter([](OrdersFilter& f) { f.dateSort = DateSort::dateDesc; }); });
    sortRow->addWidget(newestFirst_);
    oldestFirst_ = chip(QStringLiteral("Oldest first"), QStringLiteral("oldestFirst"), sortHost);
    connect(oldestFirst_, &QPushButton::clicked, this, [this] { updateFilter([](OrdersFilter& f) { f.dateSort = DateSort::dateAsc; }); });
    sortRow->addWidget(oldestFirst_);
    rangeButton_ = new QPushButton(sortHost);
    rangeButton_->setObjectName(QStringLiteral("dateRange"));
    rangeButton_->setFlat(true);
    connect(rangeButton_, &QPushButton::clicked, this, &OrdersScreen::pickDateRange);
    sortRow->addWidget(rangeButton_);
    clearRange_ = new QToolButton(sortHost);
    clearRange_->setObjectName(QStringLiteral("clearDateRange"));
    clearRange_->setAutoRaise(true);
    clearRange_->setIcon(ui::materialIcon(QStringLiteral("close"), QColor(Qt::gray), 14));
    connect(clearRange_, &QToolButton::clicked, this, [this] { setDateRange(std::nullopt); });
    sortRow->addWidget(clearRange_);
    sortRow->addStretch(1);
    sortScroll->setWidget(sortHost);
    // The height is taken from the finished row, so this must stay after the widgets are added. A
    // row hint of 26 pixels, for example, fixes the area at 30.
    sortScroll->setFixedHeight(sortHost->sizeHint().height() + 4);
    column->addWidget(sortScroll);

    // The bar's fixed items are the icon, "Clear all" and the stretch, three in all.
    // rebuildFiltersBar() counts on that number and on the icon being first, so a further fixed
    // item means changing it too.
    filtersBar_ = new QWidget(panel);
    filtersBar_->setObjectName(QStringLiteral("activeFilters"));
    filterChips_ = new QHBoxLayout(filtersBar_);
    filterChips_->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(filtersBar_);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("filter_list"), 16, palette().color(QPalette::WindowText)));
    filterChips_->addWidget(icon);
    auto* clearAll = new QPushButton(QStringLiteral("Clear all"), filtersBar_);
    clearAll->setObjectName(QStringLiteral("clearAllFilters"));
    clearAll->setFlat(true);
    connect(clearAll, &QPushButton::clicked, this, &OrdersScreen::clearAllFilters);
    filterChips_->addWidget(clearAll);
    filterChips_->addStretch(1);
    column->addWidget(filtersBar_);

    static_cast<QVBoxLayout*>(layout())->addWidget(panel);
}

// Gives copies of the orders in the order they are listed. The view holds positions in the index,
// not orders: shown = {2, 0} yields order 2, then order 0. The positions only make sense for the
// index the view was made from, which is why rebuild() hands both to the list together. Before the
// first load the result is empty.
QList<ShopifyOrder> OrdersScreen::shownOrders() const
{
    QList<ShopifyOrder> orders;
    if (!index_)
        return orders;
    const OrdersView& view = list_->listModel()->view();
    orders.reserve(view.shown.size());
    for (const int i : view.shown)
        orders.append(index_->orders()[i]);
    return orders;
}

// Runs on each change of the orders state, including loading and error. A new list replaces the
// index and redraws; the same list only updates the progress bar; no list at all goes to
// rebuild(), which shows the spinner or the error unless an earlier index is there to keep
// showing.
void OrdersScreen::ordersChanged()
{
    const state::AsyncValue<QList<ShopifyOrder>>& state = container_.read(ordersProvider);
    progress_->setVisible(state.isLoading());
    const QList<ShopifyOrder>* orders = state.valueOrNull();
    // A reload keeps the list it had: the same list is not worked out again.
    if (orders && (!loaded_ || loaded_->constData() != orders->constData() || loaded_->size() != orders->size())) {
        // The copy shares its data with the provider's list, which is what makes the address
        // comparison above work: while this copy is held, a write to the other list detaches it to
        // a new buffer, and the old address cannot be reused. Equal orders in a fresh buffer still
        // count as a new list.
        loaded_ = std::make_shared<const QList<ShopifyOrder>>(*orders);
        index_ = std::make_shared<const OrdersIndex>(loaded_);
        // The index must be replaced before this call, because the location names come from it.
        rebuildLocationRow();
        rebuild();
        return;
    }
    if (!orders)
        rebuild();
}

// The index does not depend on the filter, so it is kept; only the view over it is worked out
// again.
void OrdersScreen::filterChanged()
{
    rebuildLocationRow();
    rebuild();
}

// Brings chips, filter bar, list and visible page in line with the current filter, range and
// index. It is the common end of provider changes and date range changes, and may be called before
// anything has loaded.
void OrdersScreen::rebuild()
{
    const OrdersFilter& filter = container_.read(ordersFilterProvider);
    const state::AsyncValue<QList<ShopifyOrder>>& state = container_.read(ordersProvider);
    syncChips();
    rebuildFiltersBar();
    // Without an index there is nothing to list, so the state decides between error and spinner.
    // Once an index exists this branch is skipped, and a later failed reload leaves the earlier
    // orders on screen.
    if (!index_) {
        if (state.hasError()) {
            error_->setText(QStringLiteral("Error: ") + state.error());
            stack_->setCurrentIndex(errorPage);
        } else {
            stack_->setCurrentIndex(spinnerPage);
        }
        print_->setEnabled(false);
        return;
    }
    // The date range is passed beside the filter because it is not part of it. The index goes
    // along with the view so that its positions can be resolved.
    list_->setView(index_, index_->view(filter, range_));
    const bool none = list_->listModel()->view().shown.isEmpty();
    print_->setEnabled(!none);
    stack_->setCurrentIndex(none ? emptyPage : listPage);
}

// Sets the chips from the stored filter. setChecked() does not emit clicked, so this cannot start
// the handlers and loop back into updateFilter().
void OrdersScreen::syncChips()
{
    const OrdersFilter& filter = container_.read(ordersFilterProvider);
    for (qsizetype i = 0; i < statusChips_.size(); ++i)
        statusChips_[i]->setChecked(kStatuses[size_t(i)] == filter.status);
    activeOnly_->setChecked(filter.hideSettled);
    hideTastings_->setChecked(filter.hideTastings);
    // Grouping is offered on the same condition as the location row, so both appear and vanish
    // together.
    const bool locations = index_ && index_->offersLocations();
    groupChip_->setVisible(locations);
    groupDivider_->setVisible(locations);
    groupChip_->setChecked(filter.groupByLocation);
    newestFirst_->setChecked(filter.dateSort == DateSort::dateDesc);
    oldestFirst_->setChecked(filter.dateSort == DateSort::dateAsc);
    if (range_) {
        rangeButton_->setIcon(QIcon());
        rangeButton_->setText(range_->start.toString(kShortDate) + QStringLiteral(" – ") + range_->end.toString(kShortDate));
        QFont underlined = rangeButton_->font();
        underlined.setUnderline(true);
        rangeButton_->setFont(underlined);
    } else {
        rangeButton_->setIcon(ui::materialIcon(QStringLiteral("date_range"), palette().color(QPalette::ButtonText), 16));
        rangeButton_->setText(QStringLiteral("Date range"));
        // Puts the screen's own font back, which removes the underline set while a range was
        // chosen.
        rangeButton_->setFont(font());
    }
    clearRange_->setVisible(range_.has_value());
}

// Makes the location chips anew from the index. Old chips are removed even when the row is to be
// hidden, so none stay behind for locations that are gone; the 1 keeps the "Location:" label.
void OrdersScreen::rebuildLocationRow()
{
    const bool shown = index_ && index_->offersLocations();
    locationRow_->setVisible(shown);
    clearLayout(locationChips_, 1);
    if (!shown)
        return;
    const std::optional<QString> selected = container_.read(ordersFilterProvider).locationFilter;
    QPushButton* all = chip(QStringLiteral("All"), QStringLiteral("locationChip"), locationRow_);
    all->setChecked(!selected);
    connect(all, &QPushButton::clicked, this, [this] { updateFilter([](OrdersFilter& f) { f.locationFilter.reset(); }); });
    locationChips_->addWidget(all);
    for (const QString& name : index_->locationNames()) {
        QPushButton* button = chip(name, QStringLiteral("locationChip"), locationRow_);
        // An empty selection equals no name, so "All" is then the one chip checked.
        button->setChecked(selected == name);
        // The name is captured by value because the handler runs long after the loop's reference
        // has ended.
        connect(button, &QPushButton::clicked, this, [this, name] { updateFilter([name](OrdersFilter& f) { f.locationFilter = name; }); });
        locationChips_->addWidget(button);
    }
    locationChips_->addStretch(1);
}

void OrdersScreen::rebuildFiltersBar()
{
    const QStringList labels = activeFilterLabels(container_.read(ordersFilterProvider), range_);
    filtersBar_->setVisible(!labels.isEmpty());
    // The icon stays first; the chips go between it and "Clear all".
    while (filterChips_->count() > 3) {
        // Taking index 1 again and again works because later items move up. With two old chips the
        // count is 5, so two are taken and icon, "Clear all" and stretch remain.
        QLayoutItem* item = filterChips_->takeAt(1);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QLabel* label = ui::plainLabel(labels[i], filtersBar_);
        label->setObjectName(QStringLiteral("activeFilter"));
        label->setStyleSheet(QStringLiteral("border:1px solid palette(mid);border-radius:8px;padding:1px 6px;font-size:11px;"));
        // Inserting at 1 + i keeps the labels in order: two labels land at 1 and 2 and push "Clear
        // all" to 3.
        filterChips_->insertWidget(int(1 + i), label);
    }
}

// Applies a change to a copy of the filter and stores it only if it differs. Storing it notifies
// filterChanged(), which redraws, so callers need no rebuild of their own.
void OrdersScreen::updateFilter(const std::function<void(OrdersFilter&)>& change)
{
    const OrdersFilter before = container_.read(ordersFilterProvider);
    OrdersFilter filter = before;
    change(filter);
    if (filter == before) {
        // A chip tapped again stays as it was (the button has just flipped itself).
        syncChips();
        rebuildLocationRow();
        return;
    }
    container_.notifier(ordersFilterProvider).set(filter);
}

// The filter changes first, so the orders already loaded are narrowed at once; the reload then
// brings its result through ordersProvider. The reload also runs when the same status is clicked
// again. A status without a query of its own uses refresh() instead.
void OrdersScreen::setStatus(OrderFilter status)
{
    updateFilter([status](OrdersFilter& f) { f.status = status; });
    OrdersNotifier& orders = container_.notifier(ordersProvider);
    if (const std::optional<QString> query = orderFilterQuery(status))
        platform::startDetached(orders.filterStatus(*query), QStringLiteral("orders reload"));
    else
        platform::startDetached(orders.refresh(), QStringLiteral("orders reload"));
}

void OrdersScreen::clearAllFilters()
{
    // The range is reset before the provider is cleared, so a redraw set off by clear() already
    // sees no range.
    range_.reset();
    container_.notifier(ordersFilterProvider).clear();
    // When only a date range was set, the filter itself may not change, so the redraw is not left
    // to the provider's notification.
    rebuild();
    // The query is dereferenced without a test, so orderFilterQuery() must keep returning one for
    // the unfulfilled status.
    platform::startDetached(container_.notifier(ordersProvider).filterStatus(*orderFilterQuery(OrderFilter::unfulfilled)),
        QStringLiteral("orders reload"));
}

void OrdersScreen::submitSearch(const QString& text)
{
    platform::startDetached(container_.notifier(ordersProvider).search(text), QStringLiteral("orders search"));
}

// No provider announces a change of range_, so rebuild() is called here; nullopt removes the
// limit.
void OrdersScreen::setDateRange(std::optional<OrderDateRange> range)
{
    range_ = range;
    rebuild();
}

void OrdersScreen::pickDateRange()
{
    const QDate today = container_.read(clockProvider)().date();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Date range"));
    auto* form = new QFormLayout(dialog);
    auto* from = new QDateEdit(dialog);
    auto* to = new QDateEdit(dialog);
    // The limits are set before the dates below, since QDateEdit holds a date within its limits.
    // Today comes from the clock provider, so no later day can be picked.
    for (QDateEdit* edit : {from, to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(kShortDate);
        edit->setDateRange(QDate(2020, 1, 1), today);
    }
    from->setObjectName(QStringLiteral("rangeStart"));
    to->setObjectName(QStringLiteral("rangeEnd"));
    from->setDate(range_ ? range_->start : today);
    to->setDate(range_ ? range_->end : today);
    form->addRow(QStringLiteral("From"), from);
    form->addRow(QStringLiteral("To"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    // The two dates may be entered in either order: From 10/03 and To 02/03 give a range from
    // 02/03 to 10/03, so start is never after end.
    connect(dialog, &QDialog::accepted, this, [this, from, to] {
        const QDate start = std::min(from->date(), to->date());
        const QDate end = std::max(from->date(), to->date());
        setDateRange(OrderDateRange{start, end});
    });
    // open() returns at once, so the dialog lives on the heap and deletes itself on closing; the
    // result arrives through accepted.
    dialog->open();
}

// Orders and title are taken at the click, so a filter changed while the task waits does not alter
// what is printed.
void OrdersScreen::printOrders()
{
    const QList<ShopifyOrder> orders = shownOrders();
    if (!orders.isEmpty())
        platform::startDetached(runPrint(orders, ordersListTitle(container_.read(ordersFilterProvider).status)),
            QStringLiteral("orders print"));
}

void OrdersScreen::savePdf()
{
    const QList<ShopifyOrder> orders = shownOrders();
    // The menu entries are not disabled for an empty list as the print button is, so this test
    // keeps an empty document from being made.
    if (!orders.isEmpty())
        platform::startDetached(runSavePdf(orders, ordersListTitle(container_.read(ordersFilterProvider).status)),
            QStringLiteral("orders pdf"));
}

void OrdersScreen::exportCsv()
{
    const QList<ShopifyOrder> orders = shownOrders();
    if (!orders.isEmpty())
        platform::startDetached(runExportCsv(orders), QStringLiteral("orders csv"));
}

// Turns a failed read into a message and nullopt, so the three output tasks just stop when they
// get no list. The message is dropped if the screen has gone meanwhile.
QCoro::Task<std::optional<QList<ShopifyOrder>>> OrdersScreen::wholeOrders(QList<ShopifyOrder> orders)
{
    // The screen can be deleted while the read is awaited. After that point members may be touched
    // only once this pointer has been tested.
    QPointer self(this);
    try {
        QCoro::Task<QList<ShopifyOrder>> read = container_.notifier(ordersProvider).wholeOrders(std::move(orders));
        co_return co_await std::move(read);
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Error: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
    co_return std::nullopt;
}

// Failures past reading the orders whole are not caught here: the detached task writes
// them to the crash log.
QCoro::Task<> OrdersScreen::runPrint(QList<ShopifyOrder> listed, QString title)
{
    QPointer self(this);
    // Read once before waiting, so the date in the document and the time given to the file name
    // come from the same moment.
    const QDateTime now = container_.read(clockProvider)();
    std::optional<QList<ShopifyOrder>> orders = co_await wholeOrders(std::move(listed));
    if (!orders || !self)
        co_return;
    const QByteArray pdf = co_await buildOrdersPdf(std::move(*orders), std::move(title), now.date());
    const QString fileName = ordersPdfFileName(now);
    // The screen is tested a second time because building the PDF is another wait; without a
    // screen there is no parent for printing and the PDF is dropped.
    if (self)
        co_await ui::printPdf(pdf, self, fileName);
}

QCoro::Task<> OrdersScreen::runSavePdf(QList<ShopifyOrder> listed, QString title)
{
    QPointer self(this);
    // The container is held by its own reference because container_ is a member and cannot be
    // reached once the screen has gone. The container itself has to outlive the task.
    state::ProviderContainer& container = container_;
    const QDateTime now = container.read(clockProvider)();
    std::optional<QList<ShopifyOrder>> orders = co_await wholeOrders(std::move(listed));
    if (!orders || !self)
        co_return;
    const QByteArray pdf = co_await buildOrdersPdf(std::move(*orders), std::move(title), now.date());
    // No test of the screen comes before saving: if it closes while the PDF is built, the file is
    // still written and opened, and just the message is left out.
    const DocumentOutput output(container.read(desktopLauncherProvider));
    const QString path = co_await output.saveAndOpenPdf(pdf, ordersPdfFileName(now));
    if (self)
        ui::showTransientMessage(self, QStringLiteral("Saved to ") + path);
}

// Follows the same steps as runSavePdf(), but the rows are built without a wait, so the screen
// tested above still exists when saving starts.
QCoro::Task<> OrdersScreen::runExportCsv(QList<ShopifyOrder> listed)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    const QDateTime now = container.read(clockProvider)();
    std::optional<QList<ShopifyOrder>> orders = co_await wholeOrders(std::move(listed));
    if (!orders || !self)
        co_return;
    const DocumentOutput output(container.read(desktopLauncherProvider));
    const QString path = co_await output.saveAndOpenCsv(rowsToCsv(buildOrdersCsv(*orders)), ordersCsvFileName(now));
    if (self)
        ui::showTransientMessage(self, QStringLiteral("Saved to ") + path);
}

} // namespace ravelin::orders
