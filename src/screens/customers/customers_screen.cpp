/*
 * Shows the customers as a list that can be searched, filtered, sorted and put into a selection
 * mode for bulk deletion. A change in either followed provider leads to redraw(), which chooses
 * the page of body_ and passes a matching index to showIndex(); resort() then orders it,
 * refilter() narrows it and the model receives the remaining row numbers. Controls join this chain
 * where they matter: sort chips at resort(), the search, letter and flag chips at refilter(). The
 * bar depends on selectionMode_, selected_, deleting_ and anyDeletableVisible_, so updateBar() has
 * to follow a change to them.
 */
#include "screens/customers/customers_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/orders/customers_provider.h"
#include "screens/customers/customer_detail_dialog.h"
#include "screens/customers/customer_list_model.h"
#include "screens/customers/customer_row_delegate.h"
#include "screens/customers/help/customers_help.h"
#include "state/provider_container.h"
#include "widgets/confirm_delete.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"
#include "widgets/centred_column.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::customers {

namespace {

const QColor kAmber(0xFF, 0x8F, 0x00);

// Gives only the look and the checkable state; whether chips exclude one another is settled by the
// row that makes them.
QToolButton* chip(const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(label);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); border-radius: 12px; padding: 3px 10px; }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
    return button;
}

// A row of chips that scrolls sideways.
QScrollArea* sideways(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is fixed from the content's size hint at this moment, so the chips must already
    // be in the content when this is called.
    scroll->setFixedHeight(content->sizeHint().height() + 14);
    return scroll;
}

} // namespace

// redraw() writes to widgets that build() creates, so the providers are followed only after it.
CustomersScreen::CustomersScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("customersScreen"));
    build();
    follow();
}

CustomersScreen::~CustomersScreen() = default;

void CustomersScreen::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = new ui::PageHeader(QStringLiteral("Customers"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showCustomersHelp(this); });
    const QColor ink = palette().color(QPalette::WindowText);

    deletingProgress_ = new QProgressBar(header_);
    deletingProgress_->setObjectName(QStringLiteral("deletingProgress"));
    deletingProgress_->setFixedWidth(160);
    header_->addBarWidget(deletingProgress_);
    selectAll_ = new QPushButton(QStringLiteral("Select all"), header_);
    connect(selectAll_, &QPushButton::clicked, this, &CustomersScreen::selectAllDeletable);
    header_->addBarWidget(selectAll_);
    delete_ = new QPushButton(ui::materialIcon(QStringLiteral("delete"), design::errorColour(palette()), 18), QString(), header_);
    delete_->setObjectName(QStringLiteral("deleteSelected"));
    delete_->setStyleSheet(design::errorTextStyle(palette()));
    connect(delete_, &QPushButton::clicked, this, &CustomersScreen::askToDeleteSelected);
    header_->addBarWidget(delete_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), header_);
    connect(cancel_, &QPushButton::clicked, this, [this] { setSelectionMode(false); });
    header_->addBarWidget(cancel_);
    selectMode_ = new QToolButton(header_);
    selectMode_->setIcon(ui::materialIcon(QStringLiteral("checklist"), ink, 22));
    selectMode_->setToolTip(QStringLiteral("Select to delete"));
    selectMode_->setAutoRaise(true);
    connect(selectMode_, &QToolButton::clicked, this, [this] { setSelectionMode(true); });
    header_->addBarWidget(selectMode_);
    refresh_ = new QToolButton(header_);
    refresh_->setIcon(ui::materialIcon(QStringLiteral("refresh"), ink, 22));
    refresh_->setToolTip(QStringLiteral("Refresh"));
    refresh_->setAutoRaise(true);
    connect(refresh_, &QToolButton::clicked, this, [this] {
        platform::startDetached(container_.notifier(customersProvider).refresh(), QStringLiteral("customers-refresh"));
    });
    header_->addBarWidget(refresh_);
    layout->addWidget(header_);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(12, 4, 12, 4);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Filter by name, email or phone\u2026"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Surrounding spaces are dropped, so a text of spaces alone filters like an empty one.
        filter_.search = text.trimmed();
        refilter();
    });
    controls->addWidget(search_);
    controls->addWidget(buildLetterRow());
    controls->addWidget(buildFilterRow());
    layout->addLayout(controls);

    body_ = new QStackedWidget(this);
    auto* spinner = new QProgressBar(body_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(200);
    // QStackedWidget appends a page whose index lies past the end, so the pages have to be
    // inserted in rising order to land on the numbers that setCurrentIndex() uses later.
    body_->insertWidget(Loading, ui::centredColumn({spinner}, body_));
    error_ = ui::plainLabel(QString(), body_);
    error_->setAlignment(Qt::AlignCenter);
    body_->insertWidget(Failed, ui::centredColumn({error_}, body_));
    QLabel* none = ui::plainLabel(QStringLiteral("No customers found"), body_);
    body_->insertWidget(Empty, ui::centredColumn({none}, body_));
    list_ = new ui::UniformListView(body_);
    list_->setObjectName(QStringLiteral("customerList"));
    list_->setMouseTracking(true);
    // Qt's own selection is off because the chosen customers are kept by id in selected_ and reach
    // the delegate through the model's roles.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view does not take ownership of its model or delegate, so both are given the list as
    // parent to be destroyed with it.
    model_ = new CustomerListModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new CustomerRowDelegate(list_));
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { rowTapped(index.row()); });
    body_->insertWidget(List, list_);
    layout->addWidget(body_, 1);
    // Without this first call the buttons meant for selection mode would be visible until
    // something else refreshed the bar.
    updateBar();
}

// The chips are not in an exclusive button group, since pressing the active letter again has to
// fall back to "All". The click handler keeps them exclusive itself.
QWidget* CustomersScreen::buildLetterRow()
{
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    QStringList labels{QStringLiteral("All")};
    for (char c = 'A'; c <= 'Z'; ++c)
        labels.append(QString(QChar::fromLatin1(c)));
    for (const QString& label : labels) {
        QToolButton* button = chip(label, content);
        button->setObjectName(QStringLiteral("letterChip"));
        connect(button, &QToolButton::clicked, this, [this, label] {
            // With "B" active, pressing "B" or "All" clears the letter, while pressing "C"
            // replaces it.
            if (label == QLatin1String("All") || (filter_.letter && QString(*filter_.letter) == label))
                filter_.letter.reset();
            else
                filter_.letter = label.front();
            // The click has already flipped the pressed chip, so every chip is set again from
            // filter_; otherwise pressing "All" twice would leave it unchecked. setChecked() does
            // not emit clicked, so this does not call the handler again.
            for (auto it = letters_.cbegin(); it != letters_.cend(); ++it)
                it.value()->setChecked(filter_.letter ? it.key() == QString(*filter_.letter) : it.key() == QLatin1String("All"));
            refilter();
        });
        letters_.insert(label, button);
        row->addWidget(button);
    }
    letters_.value(QStringLiteral("All"))->setChecked(true);
    row->addStretch(1);
    return sideways(content, this);
}

QWidget* CustomersScreen::buildFilterRow()
{
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    // The pointer to member lets one handler serve the three flags, which can be combined freely.
    const auto flag = [&](const QString& label, bool CustomerFilter::*field) {
        QToolButton* button = chip(label, content);
        connect(button, &QToolButton::toggled, this, [this, field](bool on) {
            filter_.*field = on;
            refilter();
        });
        row->addWidget(button);
        return button;
    };
    noOrders_ = flag(QStringLiteral("No orders"), &CustomerFilter::noOrders);
    noEmail_ = flag(QStringLiteral("No email"), &CustomerFilter::noEmail);
    suspicious_ = flag(QStringLiteral("Suspicious"), &CustomerFilter::suspicious);
    // The added rule has the same selector as the chip's own checked rule and comes later, so its
    // colours win.
    suspicious_->setStyleSheet(suspicious_->styleSheet()
        + QStringLiteral("QToolButton:checked { background: %1; color: black; }").arg(kAmber.lighter(150).name()));
    connect(suspicious_, &QToolButton::toggled, this, [this](bool on) {
        suspicious_->setIcon(on ? ui::materialIcon(QStringLiteral("warning_amber"), kAmber.darker(130), 16) : QIcon());
    });
    auto* separator = new QFrame(content);
    separator->setFrameShape(QFrame::VLine);
    row->addWidget(separator);
    auto* group = new QButtonGroup(content);
    group->setExclusive(true);
    for (const CustomerSort sort : customerSorts()) {
        QToolButton* button = chip(customerSortLabel(sort), content);
        button->setChecked(sort == sort_);
        group->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, sort] {
            // An exclusive group keeps the current chip checked but still reports the click, so a
            // repeated press is dropped here to spare a sort.
            if (sort_ == sort)
                return;
            sort_ = sort;
            resort();
        });
        sorts_.insert(int(sort), button);
        row->addWidget(button);
    }
    row->addStretch(1);
    return sideways(content, this);
}

// Both providers lead to the same redraw(), which reads the two states afresh and so does not
// depend on which one changed first.
void CustomersScreen::follow()
{
    ui::follow(this, container_, customersProvider, [this](const auto&) { redraw(); });
    ui::follow(this, container_, customerListIndexProvider, [this](const auto&) { redraw(); });
}

void CustomersScreen::redraw()
{
    const state::AsyncValue<QList<ShopifyCustomer>> customers = container_.read(customersProvider);
    // Lowered before the early returns, so that it is true only when the index for the current
    // list is on show; refilter() relies on this.
    listCurrent_ = false;
    if (customers.hasError()) {
        error_->setText(QStringLiteral("Error: ") + customers.error());
        body_->setCurrentIndex(Failed);
        return;
    }
    const state::AsyncValue<std::shared_ptr<const CustomerListIndex>> index = container_.read(customerListIndexProvider);
    const std::shared_ptr<const CustomerListIndex> ready = index.valueOr(nullptr);
    // The index belongs to the list shown once it was built from that very list.
    const bool current = ready && customers.isData() && ready->customers().constData() == customers.valueOrNull()->constData();
    if (index.hasError()) {
        error_->setText(QStringLiteral("Error: ") + index.error());
        body_->setCurrentIndex(Failed);
        return;
    }
    // index_ and the model keep their earlier contents behind the spinner, so nothing has to be
    // cleared while the new index is being made.
    if (!current) {
        body_->setCurrentIndex(Loading);
        return;
    }
    listCurrent_ = true;
    showIndex(ready);
}

void CustomersScreen::showIndex(const std::shared_ptr<const CustomerListIndex>& index)
{
    // The same index needs no new sort or model reset, but the page must still be switched, as
    // redraw() may have left it on the spinner or an error.
    if (index == index_) {
        body_->setCurrentIndex(model_->rowCount() == 0 ? Empty : List);
        return;
    }
    index_ = index;
    resort();
}

// Before the first index arrives there is nothing to order; sort_ has already been stored by then
// and is applied once showIndex() calls this. The result is kept in sorted_ so that typing in the
// search field only filters and does not sort again.
void CustomersScreen::resort()
{
    if (!index_)
        return;
    ++resorts_;
    sorted_ = index_->sorted(sort_);
    refilter();
}

void CustomersScreen::refilter()
{
    if (!index_)
        return;
    std::vector<int> rows = sorted_.filtered(filter_);
    // This and the emptiness test must read the rows before they are moved into the model.
    anyDeletableVisible_ = std::any_of(rows.begin(), rows.end(), [&](int row) { return index_->deletable(row); });
    const bool empty = rows.empty();
    model_->setRows(index_, std::move(rows));
    // The selection holds ids, not row numbers, so it outlasts a new order or filter. Customers
    // picked earlier stay selected and counted even while the filter hides them.
    model_->setSelection(selectionMode_, selected_);
    // The search field and chips also work while a spinner or an error is showing; the rows are
    // then updated behind that page without bringing the list forward.
    if (listCurrent_)
        body_->setCurrentIndex(empty ? Empty : List);
    updateBar();
}

// Derives the whole bar from the state, so it can be called at any time. With three customers
// selected the title reads "3 selected" and the button "Delete 3"; once deletion runs, the
// progress bar replaces the select, delete and cancel buttons. "Select all" is also offered
// outside selection mode, as pressing it enters that mode.
void CustomersScreen::updateBar()
{
    header_->setTitle(selectionMode_ ? QString::number(selected_.size()) + QStringLiteral(" selected")
                                     : QStringLiteral("Customers"));
    deletingProgress_->setVisible(selectionMode_ && deleting_);
    const bool actions = !deleting_;
    selectAll_->setVisible(actions && anyDeletableVisible_);
    delete_->setText(QStringLiteral("Delete ") + QString::number(selected_.size()));
    delete_->setVisible(selectionMode_ && actions && !selected_.isEmpty());
    cancel_->setVisible(selectionMode_ && actions);
    selectMode_->setVisible(!selectionMode_);
    refresh_->setVisible(!selectionMode_);
    header_->helpButton()->setVisible(!selectionMode_);
}

// Leaving the mode forgets the chosen ids, so the next entry starts from nothing.
void CustomersScreen::setSelectionMode(bool on)
{
    selectionMode_ = on;
    if (!on)
        selected_.clear();
    model_->setSelection(selectionMode_, selected_);
    updateBar();
}

// Adds the deletable customers the filter lets through to those already chosen; it does not
// replace them. The model's rows are numbers within the index, not positions in the view: for rows
// {7, 2} the first line on screen is customer 7 of the index.
void CustomersScreen::selectAllDeletable()
{
    if (!index_)
        return;
    for (const int row : model_->rows()) {
        if (index_->deletable(row))
            selected_.insert(index_->customer(row).id);
    }
    // Also enters the mode when it was off, and repaints the rows and the bar.
    setSelectionMode(true);
}

// Does not check that the customer may be deleted; rowTapped() does so before calling.
void CustomersScreen::toggleSelected(const QString& customerId)
{
    if (selected_.contains(customerId))
        selected_.remove(customerId);
    else
        selected_.insert(customerId);
    model_->setSelection(selectionMode_, selected_);
    updateBar();
}

void CustomersScreen::rowTapped(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const ShopifyCustomer& customer = model_->customerAt(row);
    if (!selectionMode_) {
        openDetails(row);
        return;
    }
    // The selection is frozen during a deletion, because its ids have already been handed over and
    // the survivors are worked out from it afterwards.
    if (customer.numberOfOrders == 0 && !deleting_)
        toggleSelected(customer.id);
}

// Takes a position in the view and returns null when it is out of range. The dialog destroys
// itself on closing, so the returned pointer must not be kept beyond that.
CustomerDetailDialog* CustomersScreen::openDetails(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return nullptr;
    // Translates the view position into the index's own row number. index_ is set whenever the
    // model has rows, since refilter() hands over both together.
    const int at = model_->rows()[size_t(row)];
    auto* dialog = new CustomerDetailDialog(container_, index_->customer(at), index_->reasons(at), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void CustomersScreen::askToDeleteSelected()
{
    if (selected_.isEmpty() || deleting_)
        return;
    // Copied before the question is asked, so the number shown and the customers deleted stay the
    // same whatever happens to the selection meanwhile.
    const QList<QString> ids(selected_.begin(), selected_.end());
    const qsizetype n = ids.size();
    const QPointer<CustomersScreen> self(this);
    ui::confirmDelete(this, QStringLiteral("Delete customers?"),
        QStringLiteral("Permanently delete %1 customer%2 from Shopify? This cannot be undone.")
            .arg(n)
            .arg(n == 1 ? QString() : QStringLiteral("s")),
        [self, ids] {
            // The answer may come after the screen is gone, so the pointer is tested before the
            // task is started.
            if (self)
                platform::startDetached(self->deleteSelected(ids), QStringLiteral("customers-bulk-delete"));
        });
}

// The ids are taken by value so that they live in the coroutine's frame across the await. Only one
// run is possible at a time; a second returns at once.
QCoro::Task<> CustomersScreen::deleteSelected(QList<QString> ids)
{
    if (deleting_)
        co_return;
    const QPointer<CustomersScreen> self(this);
    deleting_ = true;
    deletingProgress_->setRange(0, int(ids.size()));
    deletingProgress_->setValue(0);
    // Shows the count rather than a percentage, such as "3 of 12".
    deletingProgress_->setFormat(QStringLiteral("%v of %m"));
    updateBar();
    // Stays unset when the failure does not say which customers remain; the selection is then left
    // whole.
    std::optional<QSet<QString>> failedIds;
    QString failure;
    // Named, not a temporary in the co_await expression: GCC 12 destroys such a closure
    // twice.
    const std::function<void(int, int)> progress = [self](int done, int) {
        // Progress may be reported after the screen has been destroyed, so the callback holds the
        // guarded pointer and not this.
        if (self)
            self->deletingProgress_->setValue(done);
    };
    try {
        co_await container_.notifier(customersProvider).bulkDeleteCustomers(ids, progress);
    } catch (const BulkDeleteError& e) {
        failure = e.message();
        failedIds = e.failedIds();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the bar is refreshed on either path below, or the progress bar would stay and
    // the buttons remain hidden.
    deleting_ = false;
    if (failure.isEmpty()) {
        setSelectionMode(false);
        co_return;
    }
    // The ones still in the store stay selected, to try again or look at.
    if (failedIds)
        selected_.intersect(*failedIds);
    // With a, b and c selected and only b reported as failed, b alone is left, and the rows and
    // the bar are redrawn to match before the message appears.
    model_->setSelection(selectionMode_, selected_);
    updateBar();
    ui::showTransientMessage(this, failure, ui::MessageTone::Error, 8000);
}

} // namespace ravelin::customers
