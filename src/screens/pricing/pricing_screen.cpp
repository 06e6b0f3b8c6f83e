/*
 * Builds the "Cost Comparison" screen and keeps it in step with the product catalogue. A catalogue
 * change goes through takeCatalogue() to prepare(), which derives the rows in the background, and
 * then to refilter(), showPage() and showSelection(), each calling the next. Filter controls
 * change filters_ and call refilter(), which stores places in rows_ rather than copies of the
 * rows. The selection is a set of variant ids, apart from the table model, which gets a copy to
 * draw. Price updates and scans are coroutines that check after each dialog or write that the
 * screen still exists, and busy_ holds back a second price write.
 */
#include "screens/pricing/pricing_screen.h"

#include "design/widgets/material_icon.h"
#include "design/status_tone.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/pricing_price_update.h"
#include "providers/pricing/supplier_offers.h"
#include "screens/pricing/custom_price_dialog.h"
#include "screens/pricing/help/pricing_help.h"
#include "screens/pricing/pricing_cell_delegate.h"
#include "screens/pricing/pricing_table_model.h"
#include "state/provider_container.h"
#include "widgets/confirm_action.h"
#include "widgets/dialog_wait.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/scan_barcode_dialog.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pricing {

namespace {

// The margin chips are created in this order, and marginChip() and refilter() pair margins_[i]
// with kMarginFilters[i], so the two lists must stay parallel.
constexpr MarginFilter kMarginFilters[] = {
    MarginFilter::all, MarginFilter::low, MarginFilter::mid, MarginFilter::high, MarginFilter::noData};
// This is the order of the entries in each stock dropdown. A picked index is looked up here, while
// rebuildLocations() uses the enum's own value as the index, so the order here must match the
// values of StockChoice.
constexpr StockChoice kStockChoices[] = {StockChoice::any, StockChoice::outOfStock, StockChoice::low, StockChoice::inStock};

// Gives a margin chip the tone it takes when checked. The two filters that name no band are
// neutral.
StatusTone toneOf(MarginFilter filter)
{
    switch (filter) {
    case MarginFilter::low: return StatusTone::bad;
    case MarginFilter::mid: return StatusTone::warning;
    case MarginFilter::high: return StatusTone::good;
    case MarginFilter::all:
    case MarginFilter::noData: return StatusTone::neutral;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can still warn when a new filter is not handled.
    return StatusTone::neutral;
}

// Being checkable, the button flips its own state on a click before clicked is emitted. For
// letters and margins refilter() then sets the state again from filters_.
QToolButton* chip(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    return button;
}

// One line of chips that scrolls sideways.
QHBoxLayout* chipLine(QVBoxLayout* column, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* line = new QWidget(scroll);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 2, 4, 2);
    scroll->setWidget(line);
    // The row is still empty here, so the hint covers little more than its margins and the 24
    // makes the room for the chips. The height is fixed and does not follow what callers add
    // later.
    scroll->setFixedHeight(line->sizeHint().height() + 24);
    column->addWidget(scroll);
    return row;
}

// Adds a plain "s" unless the count is one: 0 gives "0 items", 1 gives "1 item". It suits just
// nouns with a regular plural.
QString plural(qsizetype count, const char* noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

PricingScreen::PricingScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("pricingScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    header_ = new ui::PageHeader(QStringLiteral("Cost Comparison"), ui::PageHeader::Back::None, this);
    header_->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showPricingHelp(this); });
    auto* refresh = new QToolButton(header_);
    refresh->setText(QStringLiteral("\u21bb"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        // Nothing here waits for the download. A new catalogue reaches the table through the
        // followed productsProvider, as any other change does.
        platform::startDetached(container_.notifier(productsProvider).downloadAll(), QStringLiteral("pricing-refresh"));
    });
    header_->addBarWidget(refresh);
    column->addWidget(header_);

    // Search, scan and category.
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(8, 0, 8, 0);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search products…"));
    filterRow->addWidget(search_, 1);
    clearSearch_ = new QToolButton(this);
    clearSearch_->setText(QStringLiteral("\u2715"));
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->hide();
    filterRow->addWidget(clearSearch_);
    scan_ = new QToolButton(this);
    scan_->setText(QStringLiteral("\u2399"));
    scan_->setToolTip(QStringLiteral("Scan a barcode to filter"));
    filterRow->addWidget(scan_);
    category_ = new QComboBox(this);
    category_->setPlaceholderText(QStringLiteral("Category"));
    category_->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    category_->setMaximumWidth(240);
    category_->hide();
    filterRow->addWidget(category_);
    column->addLayout(filterRow);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(kSearchDelayMs);
    connect(searchTimer_, &QTimer::timeout, this, [this] { searchNow(); });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearSearch_->setVisible(!text.isEmpty());
        // Each keystroke restarts the single-shot timer, so a word typed without a pause of
        // kSearchDelayMs (300 ms) is filtered once, after its last letter.
        searchTimer_->start();
    });
    connect(clearSearch_, &QToolButton::clicked, this, [this] {
        searchTimer_->stop();
        search_->clear();
        // clear() emits textChanged, which starts the timer again. Without this stop the same
        // search would run a second time 300 ms after searchNow().
        searchTimer_->stop();
        searchNow();
    });
    connect(scan_, &QToolButton::clicked, this,
        [this] { platform::startDetached(scanToFilter(), QStringLiteral("pricing-scan")); });
    // activated is emitted for the user's choice and not for setCurrentIndex(), so prepare() can
    // refill the box without setting off a filter run.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        // Item 0 is "All categories" and stands for no filter; real categories start at item 1.
        filters_.category = index <= 0 ? std::nullopt : std::optional<QString>(category_->itemText(index));
        refilter();
    });

    // Letters.
    QHBoxLayout* letters = chipLine(column, this);
    QStringList letterTexts{QStringLiteral("All")};
    for (char c = 'A'; c <= 'Z'; ++c)
        letterTexts.append(QString(QLatin1Char(c)));
    for (const QString& text : letterTexts) {
        QToolButton* button = chip(text, this);
        // Uses clicked rather than toggled because refilter() calls setChecked() on these chips,
        // and toggled would then call back into this handler.
        connect(button, &QToolButton::clicked, this, [this, text] {
            // A second click on the active letter drops it: with B set, clicking B resets the
            // filter and refilter() checks "All" instead. "All" is compared as a whole text, since
            // its first character is the same as that of the A chip.
            if (text == QStringLiteral("All") || (filters_.letter && *filters_.letter == text[0]))
                filters_.letter.reset();
            else
                filters_.letter = text[0];
            refilter();
        });
        letters->addWidget(button);
        letters_.append(button);
    }
    letters->addStretch(1);

    // Sizes.
    QHBoxLayout* sizes = chipLine(column, this);
    for (const QString& size : pricingSizes()) {
        QToolButton* button = chip(size, this);
        // Sizes form a set, so several chips can be on at once and none on is an empty set.
        // toggled is fine here because refilter() does not touch the size chips.
        connect(button, &QToolButton::toggled, this, [this, size](bool on) {
            if (on)
                filters_.sizes.insert(size);
            else
                filters_.sizes.remove(size);
            refilter();
        });
        sizes->addWidget(button);
        sizes_.append(button);
    }
    sizes->addStretch(1);

    // Stock per location, filled from the catalogue.
    stockRow_ = new QWidget(this);
    stockLayout_ = new QHBoxLayout(stockRow_);
    stockLayout_->setContentsMargins(8, 0, 8, 0);
    // The stretch goes in first and stays last: rebuildLocations() inserts its cells in front of
    // it, from position 0.
    stockLayout_->addStretch(1);
    stockRow_->hide();
    column->addWidget(stockRow_);

    // Margin bands.
    QHBoxLayout* margins = chipLine(column, this);
    for (MarginFilter filter : kMarginFilters) {
        QToolButton* button = chip(marginFilterLabel(filter), this);
        const StatusTheme theme;
        const StatusTone tone = toneOf(filter);
        button->setStyleSheet(QStringLiteral("QToolButton:checked { color: %1; background: %2; border: 1px solid %3; "
                                             "border-radius: 4px; padding: 2px 6px; }")
                                  .arg(statusForeground(theme, tone).name(), statusTint(theme, tone).name(),
                                      statusBorder(theme, tone).name()));
        // Clicking the chip that is already on unchecks it in Qt, but filters_.margin keeps its
        // value and refilter() checks it again, so the bands behave like radio buttons.
        connect(button, &QToolButton::clicked, this, [this, filter] {
            filters_.margin = filter;
            refilter();
        });
        margins->addWidget(button);
        margins_.append(button);
    }
    margins->addStretch(1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // The body: loading, a message, or the table.
    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    // The loading page must be added first, as refilter() selects it by index 0.
    body_->addWidget(loading);
    message_ = ui::plainLabel(QString(), body_);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    body_->addWidget(message_);
    auto* tablePage = new QWidget(body_);
    auto* tableColumn = new QVBoxLayout(tablePage);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    selectPage_ = new QCheckBox(QStringLiteral("Select page"), tablePage);
    // Acts on the rows of the page in view and leaves ids selected on other pages alone. clicked
    // is used because showSelection() sets this box from code, which must not change the
    // selection.
    connect(selectPage_, &QCheckBox::clicked, this, [this](bool on) {
        for (const PricingRow& row : model_->rows()) {
            if (on)
                selection_.insert(row.variantId);
            else
                selection_.remove(row.variantId);
        }
        showSelection();
    });
    tableColumn->addWidget(selectPage_);
    model_ = new PricingTableModel(this);
    // The model does not change its own ticks. It reports the wish, selection_ is changed here,
    // and showSelection() hands the new set back to the model.
    connect(model_, &PricingTableModel::selectionToggled, this, [this](const QString& id, bool on) {
        if (on)
            selection_.insert(id);
        else
            selection_.remove(id);
        showSelection();
    });
    table_ = new QTableView(tablePage);
    table_->setModel(model_);
    table_->setItemDelegate(new PricingCellDelegate(table_));
    // The view's own selection is off; what is selected lives in selection_, by variant id, and
    // shows as ticks in the product column.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Product cells can hold several lines of text, so row heights follow the contents.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableColumn->addWidget(table_, 1);
    // Must come after model_ and table_ are set, since it connects to the table and fills the
    // model's offer counts.
    followSupplierOffers();
    body_->addWidget(tablePage);
    column->addWidget(body_, 1);

    // Pager.
    pager_ = new QWidget(this);
    auto* pagerRow = new QHBoxLayout(pager_);
    count_ = ui::plainLabel(QString(), pager_);
    pagerRow->addWidget(count_);
    pagerRow->addStretch(1);
    previous_ = new QToolButton(pager_);
    previous_->setText(QStringLiteral("\u2039"));
    // The index is not bounded here. The buttons are disabled at both ends, and showPage() takes
    // over the index that pricingPage() answers with.
    connect(previous_, &QToolButton::clicked, this, [this] { setPage(pageIndex_ - 1); });
    pagerRow->addWidget(previous_);
    pageLabel_ = ui::plainLabel(QString(), pager_);
    pagerRow->addWidget(pageLabel_);
    next_ = new QToolButton(pager_);
    next_->setText(QStringLiteral("\u203a"));
    connect(next_, &QToolButton::clicked, this, [this] { setPage(pageIndex_ + 1); });
    pagerRow->addWidget(next_);
    column->addWidget(pager_);

    // The selection's bar.
    actionBar_ = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actionBar_);
    selectionLabel_ = ui::plainLabel(QString(), actionBar_);
    actionRow->addWidget(selectionLabel_);
    actionRow->addStretch(1);
    customPrice_ = new QPushButton(QStringLiteral("Custom price…"), actionBar_);
    connect(customPrice_, &QPushButton::clicked, this,
        [this] { platform::startDetached(updateCustomPrices(), QStringLiteral("pricing-custom-price")); });
    actionRow->addWidget(customPrice_);
    bulkPrice_ = new QPushButton(QStringLiteral("Set to @30% margin"), actionBar_);
    connect(bulkPrice_, &QPushButton::clicked, this,
        [this] { platform::startDetached(updatePrices(), QStringLiteral("pricing-bulk-price")); });
    actionRow->addWidget(bulkPrice_);
    column->addWidget(actionBar_);

    // Comes after all the widgets are built, because takeCatalogue() ends in refilter(), which
    // touches the chips, the body, the pager and the action bar.
    ui::follow(this, container_, productsProvider, [this](const auto&) { takeCatalogue(); });
    // The catalogue held in memory is shown again after the first frame; the screen
    // never downloads on its own.
    QPointer self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->container_.notifier(productsProvider).search();
    });
}

// Matches the text on the chip, so "All" finds the chip that clears the letter. An unknown text
// gives nullptr.
QToolButton* PricingScreen::letterChip(const QString& letter) const
{
    for (QToolButton* button : letters_)
        if (button->text() == letter)
            return button;
    return nullptr;
}

QToolButton* PricingScreen::sizeChip(const QString& size) const
{
    for (QToolButton* button : sizes_)
        if (button->text() == size)
            return button;
    return nullptr;
}

// Finds the chip by its place in kMarginFilters, not by its label, and relies on both lists having
// the same order.
QToolButton* PricingScreen::marginChip(MarginFilter filter) const
{
    for (qsizetype i = 0; i < margins_.size(); ++i)
        if (kMarginFilters[i] == filter)
            return margins_[i];
    return nullptr;
}

QComboBox* PricingScreen::stockBox(const QString& locationId) const
{
    return stockBoxes_.value(locationId);
}

// A cancelled scan or a code of nothing but spaces leaves the current search as it was. The screen
// can be destroyed while the scan dialog is open, so self is tested before a member is used.
QCoro::Task<> PricingScreen::scanToFilter()
{
    QPointer self(this);
    const std::optional<QString> scanned = co_await ui::scanBarcode(this);
    if (!self || !scanned)
        co_return;
    const QString code = scanned->trimmed();
    if (code.isEmpty())
        co_return;
    searchTimer_->stop();
    search_->setText(code);
    // setText() starts the delay timer through textChanged when the text differs; it is stopped
    // because searchNow() filters at once.
    searchTimer_->stop();
    searchNow();
}

QCoro::Task<> PricingScreen::updatePrices()
{
    if (busy_)
        co_return;
    // Takes the rows before the question is asked, so the rows written are the ones the
    // confirmation text was made from, even if the filters or the catalogue change meanwhile.
    const QList<PricingRow> chosen = selectedRows(rows_, filtered_, selection_, true);
    if (chosen.isEmpty())
        co_return;
    QPointer self(this);
    const bool go = co_await ui::askToConfirm(
        this, QStringLiteral("Update prices?"), bulkConfirmText(chosen), QStringLiteral("Update"));
    // busy_ is tested again because the other price action may have begun its write while this
    // question was open.
    if (!self || !go || busy_)
        co_return;
    co_await write(bulkPricedRows(chosen));
}

QCoro::Task<> PricingScreen::updateCustomPrices()
{
    if (busy_)
        co_return;
    const QList<PricingRow> chosen = selectedRows(rows_, filtered_, selection_, false);
    if (chosen.isEmpty())
        co_return;
    QPointer self(this);
    // The dialog is a child of the screen and goes with it. The QPointer then reads null, the
    // choice becomes empty and the delete below does nothing.
    QPointer<CustomPriceDialog> dialog = new CustomPriceDialog(chosen, this);
    co_await ui::awaitDialog(dialog.data());
    // The choice has to be read before the dialog is deleted on the next line.
    const std::optional<CustomPriceChoice> choice = dialog ? dialog->choice() : std::nullopt;
    delete dialog.data();
    if (!self || !choice || busy_)
        co_return;
    QList<PricedRow> priced = customPricedRows(chosen, *choice);
    // Can be empty although rows were chosen: a margin gives no price for a row without a cost.
    // Here the selection stays as it is and nothing is written.
    if (priced.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("No items updated — missing cost data for margin calculation"),
            ui::MessageTone::Warning, 4000);
        co_return;
    }
    co_await write(std::move(priced));
}

QCoro::Task<> PricingScreen::write(QList<PricedRow> priced)
{
    QPointer self(this);
    // Set before the first co_await, so a price action started during the write sees busy_ and
    // returns at once.
    setBusy(true);
    const PricingUpdateOutcome outcome = co_await applyPricingPrices(container_, std::move(priced));
    // With the screen gone, its labels and buttons are gone too, so the outcome is not shown.
    if (!self)
        co_return;
    // After a failure the selection is kept, so the user can try again with the same variants.
    if (!outcome.failure) {
        selection_.clear();
        showSelection();
    }
    ui::showTransientMessage(
        this, outcome.message(), outcome.failure ? ui::MessageTone::Error : ui::MessageTone::Success);
    setBusy(false);
}

// busy_ is what the coroutines test; the disabled buttons show the same state to the user. The
// hourglass goes on the bulk button for either action, and an empty QIcon removes it.
void PricingScreen::setBusy(bool busy)
{
    busy_ = busy;
    customPrice_->setEnabled(!busy);
    bulkPrice_->setEnabled(!busy);
    bulkPrice_->setIcon(busy ? ui::materialIcon(QStringLiteral("hourglass_empty"), palette().color(QPalette::ButtonText), 18) : QIcon());
}

// The one place that copies the field's text into filters_. The timer, the clear button and a scan
// all end here.
void PricingScreen::searchNow()
{
    filters_.search = search_->text();
    refilter();
}

// Decides whether the provider's catalogue needs preparing and whether rows can be shown. It runs
// on each provider change and once more when prepare() finishes.
void PricingScreen::takeCatalogue()
{
    const state::AsyncValue<Catalogue> value = container_.read(productsProvider);
    if (value.hasError())
        message_->setText(QStringLiteral("Error: ") + value.error());
    const Catalogue* catalogue = value.isData() ? value.valueOrNull() : nullptr;
    // Starts work for a catalogue that is neither the one shown nor the one being prepared, so
    // repeated notices about the same data cost no second run.
    if (catalogue && *catalogue != catalogue_ && (!preparing_ || *preparing_ != *catalogue)) {
        // Recorded before the task starts, since prepare() compares its own catalogue with
        // preparing_ when the result comes back.
        preparing_ = *catalogue;
        platform::startDetached(prepare(*catalogue), QStringLiteral("pricing-rows"));
    }
    // Stays false while a preparation runs, also when older rows exist, so a reload shows the
    // loading page until the new rows are in.
    loaded_ = catalogue && !preparing_;
    refilter();
}

// The catalogue is taken by value because the coroutine needs its own copy after the wait, when
// the caller's is gone.
QCoro::Task<> PricingScreen::prepare(Catalogue catalogue)
{
    QPointer self(this);
    // The work captures another copy and no member of the screen, so the background thread shares
    // no state with the interface.
    auto work = [catalogue] { return preparePricingCatalogue(catalogue); };
    PricingCatalogue prepared = co_await platform::runInBackground(std::move(work));
    // If a later catalogue has replaced preparing_, this result is out of date and is dropped; the
    // later run will deliver its own.
    if (!self || !preparing_ || *preparing_ != catalogue)
        co_return;
    // Cleared before takeCatalogue() is called below, as loaded_ would otherwise stay false and
    // the loading page would remain.
    preparing_.reset();
    catalogue_ = std::move(catalogue);
    rows_ = std::move(prepared.rows);
    searchIndex_ = std::move(prepared.search);
    category_->clear();
    category_->addItem(QStringLiteral("All categories"));
    category_->addItems(prepared.categories);
    // Places are shifted by one for "All categories": the category at place 2 of the list is item
    // 3 of the box.
    category_->setCurrentIndex(filters_.category ? int(prepared.categories.indexOf(*filters_.category)) + 1 : 0);
    category_->setVisible(!prepared.categories.isEmpty());
    locations_ = std::move(prepared.locations);
    rebuildLocations();
    // The provider is read afresh: normally the catalogue now equals catalogue_ and the rows are
    // shown, but if it has moved on meanwhile, the next preparation starts.
    takeCatalogue();
}

// Builds one label and dropdown per location. Choices survive a catalogue reload because
// stockChoices_ is keyed by location id and not cleared here, unlike filters_.stock.
void PricingScreen::rebuildLocations()
{
    // The box's parent is its cell, so deleting that removes the label as well. deleteLater()
    // leaves the removal to the event loop.
    for (QComboBox* box : std::as_const(stockBoxes_))
        box->parentWidget()->deleteLater();
    stockBoxes_.clear();
    filters_.stock.clear();
    int at = 0;
    for (const auto& [id, name] : locations_) {
        auto* cell = new QWidget(stockRow_);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 8, 0);
        // The whole name: the row scrolls, so a name is never cut ("Warehou…:").
        QLabel* label = ui::plainLabel(name + QLatin1Char(':'), cell);
        label->setWordWrap(false);
        row->addWidget(label);
        auto* box = new QComboBox(cell);
        for (StockChoice choice : kStockChoices)
            box->addItem(stockChoiceLabel(choice));
        const StockChoice current = stockChoices_.value(id, StockChoice::any);
        stockChoices_.insert(id, current);
        box->setCurrentIndex(int(current));
        // A copy for the handler, because id refers into locations_, which the next catalogue
        // replaces.
        const QString locationId = id;
        connect(box, &QComboBox::activated, this, [this, locationId](int index) {
            stockChoices_.insert(locationId, kStockChoices[index]);
            // filters_.stock has an entry for every listed location, also for those set to any, so
            // a new choice overwrites its entry and none is added.
            for (auto& choice : filters_.stock)
                if (choice.first == locationId)
                    choice.second = kStockChoices[index];
            refilter();
        });
        row->addWidget(box);
        stockLayout_->insertWidget(at++, cell);
        stockBoxes_.insert(id, box);
        filters_.stock.append({id, current});
    }
    stockRow_->setVisible(!locations_.isEmpty());
}

// Brings the chips, the body page and the table in line with filters_ and the provider.
// setChecked() emits toggled but not clicked, so the letter and margin handlers do not run again.
void PricingScreen::refilter()
{
    for (QToolButton* button : letters_)
        button->setChecked(button->text() == QStringLiteral("All") ? !filters_.letter
                                                                   : filters_.letter && button->text()[0] == *filters_.letter);
    for (qsizetype i = 0; i < margins_.size(); ++i)
        margins_[i]->setChecked(kMarginFilters[i] == filters_.margin);
    const state::AsyncValue<Catalogue> value = container_.read(productsProvider);
    // An error comes before everything else and hides rows that are already loaded. Its text was
    // put into message_ by takeCatalogue().
    if (value.hasError()) {
        filtered_.clear();
        body_->setCurrentWidget(message_);
    } else if (!loaded_) {
        filtered_.clear();
        body_->setCurrentIndex(0);
    } else {
        // filtered_ holds places in rows_, so it is valid just for the rows it was made from and
        // must be rebuilt whenever rows_ changes.
        filtered_ = applyPricingFilters(rows_, searchIndex_, filters_);
        if (filtered_.isEmpty()) {
            message_->setText(QStringLiteral("No products found"));
            body_->setCurrentWidget(message_);
        } else {
            // The stack holds the page around the table and the "Select page" box, not the table
            // itself.
            body_->setCurrentWidget(table_->parentWidget());
        }
    }
    showPage();
}

void PricingScreen::setPage(int index)
{
    pageIndex_ = index;
    showPage();
}

// With 65 rows kept and 30 a page, index 2 gives first 60 and count 5: five rows are copied, the
// label reads "3 / 3" and the next button is off.
void PricingScreen::showPage()
{
    const PricingPage page = pricingPage(filtered_.size(), pageIndex_);
    // Stored back because the index asked for may no longer fit, for example after a filter has
    // left fewer pages.
    pageIndex_ = page.index;
    QList<PricingRow> shown;
    shown.reserve(page.count);
    for (qsizetype at = page.first; at < page.first + page.count; ++at)
        shown.append(rows_[filtered_[at]]);
    model_->setRows(std::move(shown), selection_);
    pager_->setVisible(loaded_ && !filtered_.isEmpty());
    count_->setText(plural(filtered_.size(), "item"));
    pageLabel_->setText(QString::number(page.index + 1) + QStringLiteral(" / ") + QString::number(page.pages));
    previous_->setEnabled(page.index > 0);
    next_->setEnabled(page.index < page.pages - 1);
    showSelection();
}

// Refreshes everything that depends on selection_: the ticks, the "Select page" box, the action
// bar and its label. Call it after each change of selection_.
void PricingScreen::showSelection()
{
    model_->setSelected(selection_);
    const auto& rows = model_->rows();
    // all_of is true for an empty range, so without the first test a page with no rows would show
    // the box ticked.
    const bool whole = !rows.isEmpty()
        && std::all_of(rows.begin(), rows.end(), [this](const PricingRow& row) { return selection_.contains(row.variantId); });
    selectPage_->setChecked(whole);
    // Counts over the filtered rows of all pages, so ids that the filters hide stay in selection_
    // without being counted. The bar also goes away while nothing is loaded.
    const qsizetype count = loaded_ ? pricingSelectionCount(rows_, filtered_, selection_) : 0;
    actionBar_->setVisible(count > 0);
    selectionLabel_->setText(plural(count, "variant") + QStringLiteral(" selected"));
}

void PricingScreen::followSupplierOffers()
{
    // Without the supplier service offers_ stays null: no counts reach the model, its supplier
    // cells remain empty and clicks on them are not connected.
    offers_ = container_.read(areaRegistryProvider)->services().find<SupplierOffers>();
    if (!offers_)
        return;
    offers_->follow(container_, this, [this](const SupplierOffers::Counts& counts) { model_->setOfferCounts(counts); });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == PricingTableModel::SupplierColumn)
            platform::startDetached(openSupplierSheet(index.row()), QStringLiteral("pricing-supplier-sheet"));
    });
}

QCoro::Task<> PricingScreen::openSupplierSheet(int row)
{
    // offerCount() answers 0 for a row outside the page, so this test also guards the lookup in
    // rows() below.
    if (!offers_ || model_->offerCount(row) <= 0)
        co_return;
    const PricingRow& shown = model_->rows()[row];
    co_await offers_->openSheet(container_, shown.product, shown.variantId, this);
}

} // namespace ravelin::pricing
