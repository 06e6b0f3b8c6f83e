/*
 * Builds a screen that joins the shop's products, supplier catalogue rows and supplier names into
 * one list the user can filter and sort. The constructor takes a first copy of the three sources
 * and follows them; a change leads to rebuild(), which makes the items and their index in the
 * background and hands them to showIndex(). A new sort indexes the built items again, while a new
 * filter runs straight over the current index in refilter(). The widgets report user choices, but
 * filter_ and sort_ hold the state, and redrawControls() writes it back to them. Each background
 * run takes a number from indexing_, which decides whether its result is still wanted.
 */
#include "screens/suppliers/find_stock_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/value_releaser.h"
#include "providers/online_store/products_provider.h"
#include "providers/value_releaser_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/find_stock_list.h"
#include "widgets/flow_layout.h"
#include "widgets/page_header.h"
#include "widgets/price_range_filter.h"
#include "widgets/provider_follow.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace ravelin::suppliers {

namespace {

constexpr int kIconSize = 18;
// Both the text of the first letter chip and the key by which letterChip() finds it, so the two
// cannot drift apart.
const QString kAll = QStringLiteral("All");
// The sort menu lists its entries in this order. A sort left out here gets no menu entry.
constexpr std::array kSorts{FindStockSort::nameAsc, FindStockSort::cheapestCost, FindStockSort::sellingLowHigh,
    FindStockSort::marginHighLow};
// One button is made for each value, in this order. redrawControls() uses the button of the
// current stock filter without a null test, so each value that filter_.stock can take must be
// listed.
constexpr std::array kStockFilters{FindStockStockFilter::all, FindStockStockFilter::inStock, FindStockStockFilter::oos,
    FindStockStockFilter::unstocked};

// The palette's placeholder colour makes an icon match the hint text of an input field. The colour
// is read at the time of the call, so an icon already made keeps it.
QColor mutedOf(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

// The buttons are checkable because their checked state shows which filter is on. The parent owns
// the button.
QToolButton* chip(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

PriceBasis basisOf(ui::PriceBasis basis) { return basis == ui::PriceBasis::Cost ? PriceBasis::cost : PriceBasis::selling; }
// The reverse of basisOf(). The widget and the filter each have their own PriceBasis enum, so a
// band crosses this pair on its way in and out; in both directions a value other than cost becomes
// selling.
ui::PriceBasis shownBasis(PriceBasis basis)
{
    return basis == PriceBasis::cost ? ui::PriceBasis::Cost : ui::PriceBasis::Selling;
}

// Only exactly one is singular: 0 gives "0 items", 1 gives "1 item" and 2 gives "2 items".
QString countText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

} // namespace

// The widgets are all made before the sources are followed, because showing an index touches
// nearly every one of them. Nothing is filtered here: the first refilter() comes with the first
// finished index, and until then index_ is the empty one made with the member. Qt parents own the
// child widgets, so the raw pointers need no delete.
FindStockScreen::FindStockScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), releaser_(container.read(valueReleaserProvider))
{
    setObjectName(QStringLiteral("findStockScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new ui::PageHeader(QStringLiteral("Find Stock"), ui::PageHeader::Back::None, this);
    // Kept as a plain QWidget because the class declaration does not know the header's type;
    // helpButton() casts it back.
    header_ = header;
    clear_ = new QToolButton(header);
    clear_->setObjectName(QStringLiteral("clearFilters"));
    clear_->setText(QStringLiteral("Clear"));
    clear_->setIcon(ui::materialIcon(QStringLiteral("clear_all"), palette().color(QPalette::ButtonText), kIconSize));
    clear_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    clear_->setAutoRaise(true);
    connect(clear_, &QToolButton::clicked, this, &FindStockScreen::clearFilters);
    header->addBarWidget(clear_);
    connect(header, &ui::PageHeader::helpClicked, this,
        [this] { showHelpDialog(this, QStringLiteral("Find Stock"), findStockHelp()); });
    column->addWidget(header);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 0, 12, 0);
    column->addLayout(content, 1);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("findStockSearch"));
    search_->setPlaceholderText(QStringLiteral("Search name, supplier or code…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), mutedOf(this), kIconSize), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // Starting a running QTimer restarts it, so only a pause in typing lets it fire. With
    // keystrokes at 0, 200 and 400 ms, the search runs once, at about 700 ms.
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(kSearchDelayMs);
    connect(&searchTimer_, &QTimer::timeout, this, &FindStockScreen::searchNow);
    // textChanged is also sent when code alters the text, not just when the user types, which is
    // why clearFilters() blocks it.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Emptying the box (its close button) shows everything at once.
        if (text.isEmpty())
            searchNow();
        else
            searchTimer_.start();
    });
    content->addWidget(search_);
    content->addWidget(buildFilters());
    content->addWidget(buildLetters());

    auto* countRow = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("itemCount"));
    count_->setTextFormat(Qt::PlainText);
    countRow->addWidget(count_);
    countRow->addStretch(1);
    sortButton_ = new QToolButton(this);
    sortButton_->setObjectName(QStringLiteral("sortButton"));
    sortButton_->setIcon(ui::materialIcon(QStringLiteral("sort"), palette().color(QPalette::ButtonText), kIconSize));
    sortButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    sortButton_->setAutoRaise(true);
    auto* menu = new QMenu(sortButton_);
    auto* sortChoices = new QActionGroup(menu);
    for (const FindStockSort sort : kSorts) {
        QAction* action = menu->addAction(findStockSortLabel(sort));
        action->setCheckable(true);
        // redrawControls() reads this number back to find the entry to tick.
        action->setData(int(sort));
        sortChoices->addAction(action);
        connect(action, &QAction::triggered, this, [this, sort] { setSort(sort); });
    }
    sortButton_->setMenu(menu);
    countRow->addWidget(sortButton_);
    content->addLayout(countRow);

    body_ = new QStackedWidget(this);
    // Added first, so the stack shows the list until refilter() picks a page.
    list_ = new FindStockList(releaser_, body_);
    connect(list_, &FindStockList::openSupplierRequested, this, &FindStockScreen::openSupplier);
    body_->addWidget(list_);
    empty_ = new QLabel(body_);
    empty_->setObjectName(QStringLiteral("findStockEmpty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    content->addWidget(body_, 1);

    // The three sources are read by hand before they are followed, so the followers need only
    // bring later changes and the single rebuild() at the end covers all three. Following them
    // with an immediate call would start a build for each.
    products_ = container_.read(allProductsCachedProvider).valueOr({});
    rows_ = container_.read(activeSupplierCatalogueProvider);
    showSuppliers(container_.read(suppliersProvider));
    // A state without a value counts as an empty catalogue, for which refilter() shows the hint to
    // download products.
    ui::follow(this, container_, allProductsCachedProvider,
        [this](const state::AsyncValue<Catalogue>& products) { showProducts(products.valueOr({})); }, ui::Now::No);
    ui::follow(this, container_, activeSupplierCatalogueProvider,
        [this](const QList<SupplierProduct>& rows) { showRows(rows); }, ui::Now::No);
    // showSuppliers() only fills the name table, unlike showProducts() and showRows(), so the
    // rebuild has to be asked for here.
    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>& suppliers) {
        showSuppliers(suppliers);
        rebuild();
    }, ui::Now::No);
    rebuild();
}

// Each handler copies filter_, changes just its own fields and passes the copy to setFilter(), so
// a choice in one control leaves the others' choices standing.
QWidget* FindStockScreen::buildFilters()
{
    auto* row = new QWidget(this);
    auto* flow = new ui::FlowLayout(row, 8);
    flow->setContentsMargins(0, 4, 0, 4);
    band_ = new ui::PriceRangeFilter({}, row);
    connect(band_, &ui::PriceRangeFilter::changed, this, [this](const ui::PriceRange& range) {
        FindStockFilter next = filter_;
        next.basis = basisOf(range.basis);
        next.min = range.min;
        next.max = range.max;
        setFilter(next);
    });
    flow->addWidget(band_);

    category_ = new QComboBox(row);
    category_->setObjectName(QStringLiteral("categoryBox"));
    category_->setPlaceholderText(QStringLiteral("Category"));
    // activated comes only from a choice by the user. showIndex() can therefore empty and refill
    // the box without changing the filter.
    connect(category_, &QComboBox::activated, this, [this](int at) {
        FindStockFilter next = filter_;
        // Entry 0 is "All categories", which means no category filter. Entry 2, for example, is
        // the second category name, and its text becomes the filter value.
        next.category = at <= 0 ? std::nullopt : std::optional<QString>(category_->itemText(at));
        setFilter(next);
    });
    flow->addWidget(category_);

    auto* stock = new QWidget(row);
    auto* stockRow = new QHBoxLayout(stock);
    stockRow->setContentsMargins(0, 0, 0, 0);
    stockRow->setSpacing(0);
    stock_ = new QButtonGroup(stock);
    stock_->setExclusive(true);
    for (const FindStockStockFilter choice : kStockFilters) {
        QToolButton* button = chip(findStockStockFilterLabel(choice), stock);
        // The enum value serves as the button's id, so the click handler can cast the id straight
        // back and stockButton() can look it up.
        stock_->addButton(button, int(choice));
        stockRow->addWidget(button);
    }
    connect(stock_, &QButtonGroup::idClicked, this, [this](int id) {
        FindStockFilter next = filter_;
        next.stock = FindStockStockFilter(id);
        setFilter(next);
    });
    flow->addWidget(stock);
    return row;
}

// Makes a row of chips, "All" and A to Z, that scrolls sideways when the window is too narrow for
// it.
QWidget* FindStockScreen::buildLetters()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    letters_ = new QButtonGroup(strip);
    // An exclusive group would not let the user switch off the checked letter by clicking it
    // again. chooseLetter() allows that, so redrawControls() keeps the chips in step instead.
    letters_->setExclusive(false);
    QToolButton* all = chip(kAll, strip);
    // Id 0 stands for "All". The letters use their character codes, 65 for A to 90 for Z, so no
    // letter can collide with it.
    letters_->addButton(all, 0);
    row->addWidget(all);
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        QToolButton* letter = chip(QString(QChar(c)), strip);
        letters_->addButton(letter, int(c));
        row->addWidget(letter);
    }
    row->addStretch(1);
    connect(letters_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 0)
            chooseLetter(std::nullopt);
        else
            chooseLetter(QChar(char16_t(id)));
    });
    scroll->setWidget(strip);
    // The height is taken once the chips are in the strip, since the size hint depends on them.
    scroll->setFixedHeight(strip->sizeHint().height() + 4);
    return scroll;
}

QToolButton* FindStockScreen::helpButton() const { return static_cast<ui::PageHeader*>(header_)->helpButton(); }

// Gives a null pointer for a value that has no button in kStockFilters.
QToolButton* FindStockScreen::stockButton(FindStockStockFilter filter) const
{
    return static_cast<QToolButton*>(stock_->button(int(filter)));
}

// "All" is tested first because it is longer than one character. Other text must be a single
// character with a chip: "B" finds id 66, while "b" or "AB" gives null.
QToolButton* FindStockScreen::letterChip(const QString& letter) const
{
    if (letter == kAll)
        return static_cast<QToolButton*>(letters_->button(0));
    return letter.size() == 1 ? static_cast<QToolButton*>(letters_->button(int(letter.front().unicode()))) : nullptr;
}

bool FindStockScreen::listShown() const { return body_->currentWidget() == list_; }

void FindStockScreen::showProducts(const Catalogue& products)
{
    products_ = products;
    rebuild();
}

// The new rows take their place before the old ones are handed over, so the rebuild already sees
// the new ones.
void FindStockScreen::showRows(const QList<SupplierProduct>& rows)
{
    // The rows before may be the last copy of tens of thousands: let go off the window.
    releaser_->release(std::exchange(rows_, rows));
    rebuild();
}

// The table is emptied first so that a supplier no longer in the list loses its name. If an id
// occurs twice, the later name wins.
void FindStockScreen::showSuppliers(const QList<Supplier>& suppliers)
{
    supplierNames_.clear();
    for (const Supplier& supplier : suppliers)
        supplierNames_.insert(supplier.id, supplier.name);
}

// Makes the items from the sources and the index over them in one background job, so the window
// stays responsive. Returns at once; the screen keeps showing the previous index until the job is
// done.
void FindStockScreen::rebuild()
{
    // Marks this run as the latest. If a second rebuild starts as run 5 while run 4 is still
    // working, run 4 finds 5 in indexing_ when it ends and drops its result.
    const quint64 run = ++indexing_;
    // Becomes null when the screen is destroyed, which can happen while the job runs.
    const QPointer<FindStockScreen> self(this);
    // The job works on its own copies and never reads a member, since the screen may change or go
    // away meanwhile. Copying the Qt containers is cheap because they share their data until one
    // side writes.
    auto build = [rows = rows_, products = products_, names = supplierNames_, sort = sort_] {
        auto items = std::make_shared<const QList<FindStockItem>>(buildFindStockItems(rows, products, names));
        return std::make_pair(items, std::make_shared<const FindStockIndex>(*items, sort));
    };
    // The coroutine takes everything as parameters and captures nothing. Parameters are kept in
    // the coroutine's frame across the co_await, but captures would live in the lambda object, a
    // temporary that is gone once this statement ends.
    platform::startDetached(
        [](auto build, QPointer<FindStockScreen> self, quint64 run) -> QCoro::Task<> {
            auto built = co_await platform::runInBackground(std::move(build));
            // The null test has to come first, because the screen's members may be read only if it
            // still exists.
            if (!self || self->indexing_ != run)
                co_return;
            self->releaser_->release(std::exchange(self->built_, std::move(built.first)));
            self->showIndex(std::move(built.second), true);
        }(std::move(build), self, run),
        QStringLiteral("find-stock build"));
}

// Makes a new index over items already built, without going back to the sources. The shared
// pointer held by the job keeps those items alive even if built_ is replaced before it ends.
void FindStockScreen::reindex(std::shared_ptr<const QList<FindStockItem>> built, bool newBuild)
{
    const quint64 run = ++indexing_;
    const QPointer<FindStockScreen> self(this);
    auto index = [built = std::move(built), sort = sort_] { return std::make_shared<const FindStockIndex>(*built, sort); };
    platform::startDetached(
        [](auto index, QPointer<FindStockScreen> self, quint64 run, bool newBuild) -> QCoro::Task<> {
            auto made = co_await platform::runInBackground(std::move(index));
            if (self && self->indexing_ == run)
                self->showIndex(std::move(made), newBuild);
        }(std::move(index), self, run, newBuild),
        QStringLiteral("find-stock sort"));
}

// Called on a finished run only after its number was found equal to indexing_, so copying
// indexing_ into shown_ records that run and makes isIndexing() false.
void FindStockScreen::showIndex(std::shared_ptr<const FindStockIndex> index, bool newBuild)
{
    shown_ = indexing_;
    releaser_->release(std::exchange(index_, std::move(index)));
    // A new sort leaves the set of categories as it was, so the box is refilled only for a new
    // build.
    if (newBuild) {
        ++builds_;
        const QString chosen = filter_.category.value_or(QString());
        category_->clear();
        // Must stay the first entry, because the box's handler takes index 0 as no category.
        category_->addItem(QStringLiteral("All categories"));
        category_->addItems(index_->categories());
        // With no category chosen, index -1 shows the "Category" placeholder rather than the first
        // entry.
        category_->setCurrentIndex(filter_.category ? std::max(0, category_->findText(chosen)) : -1);
        category_->setVisible(!index_->categories().isEmpty());
    }
    refilter();
}

// The button label and the menu tick change at once, while the rows keep their old order until the
// new index is shown. Choosing the current sort again does nothing, which saves a background run.
void FindStockScreen::setSort(FindStockSort sort)
{
    if (sort == sort_)
        return;
    sort_ = sort;
    redrawControls();
    reindex(built_, false);
}

// With M chosen, M again gives no letter and N gives N. An empty argument, from "All", also gives
// no letter.
void FindStockScreen::chooseLetter(std::optional<QChar> letter)
{
    FindStockFilter next = filter_;
    next.letter = letter && letter != filter_.letter ? letter : std::nullopt;
    setFilter(next);
}

// The pending search is stopped first so it cannot fire afterwards. Signals of the field are
// blocked because emptying it would otherwise call searchNow() and filter once more with the other
// filters still set.
void FindStockScreen::clearFilters()
{
    searchTimer_.stop();
    const QSignalBlocker quiet(search_);
    search_->clear();
    setFilter(filter_.cleared());
}

// Serves both the timer and direct calls. Stopping the timer keeps a search that was run early
// from running a second time.
void FindStockScreen::searchNow()
{
    searchTimer_.stop();
    FindStockFilter next = filter_;
    next.search = search_->text();
    setFilter(next);
}

// The one place where filter_ is replaced, so the rows and the controls follow every change. It
// does not compare with the old filter: setting an equal one filters and redraws again.
void FindStockScreen::setFilter(FindStockFilter filter)
{
    filter_ = std::move(filter);
    refilter();
}

// Needs index_ to be set, which holds from the start because the member begins as an empty index.
// Missing products are tested before an empty result, so the user is told to download them rather
// than to loosen the filters.
void FindStockScreen::refilter()
{
    QList<qsizetype> rows = index_->filtered(filter_);
    count_->setText(countText(rows.size()));
    if (products_.isEmpty()) {
        empty_->setText(QStringLiteral("Download products first (Products screen)."));
        body_->setCurrentWidget(empty_);
        rows.clear();
    } else if (rows.isEmpty()) {
        empty_->setText(QStringLiteral("No items match these filters."));
        body_->setCurrentWidget(empty_);
    } else {
        body_->setCurrentWidget(list_);
    }
    // The row numbers count within this very index, so both are handed over together. Numbers from
    // one index would point at other items in an index sorted differently.
    list_->setRows(index_, std::move(rows));
    redrawControls();
}

// Brings the controls in line with filter_ and sort_. The checks and the category index are set by
// code, which sends neither idClicked, activated nor triggered, so these handlers do not run again
// from here.
void FindStockScreen::redrawControls()
{
    clear_->setVisible(filter_.active());
    band_->setRange({shownBasis(filter_.basis), filter_.min, filter_.max});
    if (!filter_.category)
        category_->setCurrentIndex(-1);
    // The group is exclusive, so checking this button unchecks the former one.
    stockButton(filter_.stock)->setChecked(true);
    for (QAbstractButton* button : letters_->buttons()) {
        const int id = letters_->id(button);
        // "All" is checked exactly when no letter is set. An empty optional never equals a
        // character, so the other chips are then all off.
        button->setChecked(id == 0 ? !filter_.letter : filter_.letter == QChar(char16_t(id)));
    }
    sortButton_->setText(findStockSortLabel(sort_));
    for (QAction* action : sortButton_->menu()->actions())
        action->setChecked(action->data().toInt() == int(sort_));
}

// Supplier tabs are addressed by path: the id "abc" opens or focuses "/suppliers/abc".
void FindStockScreen::openSupplier(const QString& supplierId)
{
    container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/") + supplierId);
}

// The text is fixed and does not look at the screen's state. It quotes control names and filter
// values by hand, so renaming one of them means changing it here too.
QList<HelpSection> findStockHelp()
{
    // Several bodies state matching rules that are coded elsewhere, such as the order selling
    // price, RRP, supplier cost in a selling band. By that text, an item never sold with an RRP of
    // £95 falls into a £90 to £110 selling band. A change to such a rule has to be carried over
    // here by hand.
    return {
        {QStringLiteral("What this is for"),
            QStringLiteral("Find Stock searches across ALL your suppliers' catalogues at once so you can find products "
                           "to buy in a price band — e.g. \"what can I stock that sells for around £90–£110?\". For "
                           "each item it shows every supplier that carries it and their cost, cheapest first, so you "
                           "can pick the best source.")},
        {QStringLiteral("Price band (Cost vs Selling)"),
            QStringLiteral("Enter a minimum and/or maximum price, then choose what the band applies to:\n"
                           "• Selling — the price we sell it for on the shop (Shopify). Best for \"what fills my "
                           "£90–£110 shelf?\".\n"
                           "• Cost — what it costs us from the supplier (per bottle).\n\n"
                           "Leave a box empty for open-ended (e.g. max only = \"£110 and under\"). For items we have "
                           "never sold there is no selling price, so in Selling mode they are matched on their RRP if "
                           "known, otherwise their supplier cost — so new lines still show up.")},
        {QStringLiteral("Stock we own with no supplier price"),
            QStringLiteral("Find Stock lists everything you stock, not only what your suppliers' price lists carry.\n\n"
                           "A product you sell that appears on nobody's price sheet shows with its selling price and "
                           "stock, marked \"No supplier price\". There is no cost or margin for it, because there "
                           "genuinely is not one — the app never guesses a cost here.\n\n"
                           "It used to be hidden entirely: searching for a bottle sitting on the shelf returned \"No "
                           "items match these filters\", which read as though you did not stock it at all.\n\n"
                           "These rows are also a useful list in their own right — each one is either a price list "
                           "you have not imported yet, or a product not yet mapped to its supplier's catalogue entry. "
                           "In a COST price band they are left out, since an unknown cost cannot be placed in a band; "
                           "in a SELLING band they appear normally.")},
        {QStringLiteral("Stock status"),
            QStringLiteral("Each result is tagged:\n"
                           "• In stock — we hold it and have units on the shelf.\n"
                           "• OOS — we sell it but are currently out of stock (a re-buy candidate).\n"
                           "• Unstocked — a supplier carries it but we don't currently sell it (a new-line "
                           "candidate).\n\n"
                           "Use the Stock filter to show just one group — e.g. OOS to see what to re-order, or "
                           "Unstocked to find new lines in your price band.")},
        {QStringLiteral("Suppliers & prices"),
            QStringLiteral("Tap an item to expand it and see every supplier that lists it, with their case and "
                           "per-bottle cost. The cheapest is highlighted. This is where the same product from two "
                           "suppliers is compared side by side.")},
        {QStringLiteral("Filters & sorting"),
            QStringLiteral("Filter by Category (product type), initial letter, and text (name, brand, supplier or "
                           "code) — the same filtering the Products screen uses. Sort by name, cheapest cost, selling "
                           "price, or potential margin (selling minus best cost) to surface the most profitable gaps "
                           "first.")},
    };
}

} // namespace ravelin::suppliers
