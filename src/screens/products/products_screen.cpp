/*
 * Runs the product browser: its controls edit one filter state, and the list shows the matching
 * part of the catalogue. A catalogue change passes through takeCatalogue to prepare, which works
 * on another thread, and then to redraw. That brings the controls in line with the filters and
 * ends in showList, which filters and chooses the page; typing reaches showList alone after a
 * delay. A tapped badge leads through onBadge to editStock, which writes to the store before
 * changing the local figure. The coroutines watch the screen through a QPointer, as it may be
 * destroyed while they wait.
 */
#include "screens/products/products_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/one_shot_timer.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/remote_image_cache_provider.h"
#include "screens/products/help/products_help.h"
#include "screens/products/product_tiles.h"
#include "screens/products/search_field_style.h"
#include "screens/products/stock_edit_dialog.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/product_thumbnails.h"
#include "state/provider_container.h"
#include "utils/lookup/product_detail_figures.h"
#include "widgets/page_header.h"
#include "widgets/price_range_filter.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/scan_barcode_dialog.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ravelin::lookup {

namespace {

// Used as indexes into body_, so the order has to match the order in which build adds the pages.
enum BrowserPage { kLoadingPage, kMessagePage, kEmptyPage, kListPage };

QToolButton* browserChip(const QString& text, QWidget* parent)
{
    auto* chip = new QToolButton(parent);
    chip->setText(text);
    chip->setCheckable(true);
    chip->setObjectName(QStringLiteral("chip"));
    return chip;
}

QFrame* browserDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(20);
    return line;
}

// The filters and the price widget each have their own basis enum; this converts one way and the
// handler of the widget's changed signal converts back.
ui::PriceRange priceRangeOf(const BrowserFilters& f)
{
    return {f.basis == PriceBasis::cost ? ui::PriceBasis::Cost : ui::PriceBasis::Selling, f.minPrice, f.maxPrice};
}

// Packs location and direction into one combo value, such as "a:7:highLow". The reader splits at
// the last colon, so an id that itself contains colons comes back whole, here as "a:7".
QString stockSortValue(const QString& locationId, StockSort direction)
{
    return locationId + (direction == StockSort::highLow ? QStringLiteral(":highLow") : QStringLiteral(":lowHigh"));
}

} // namespace

// The order matters: build hands the thumbnails to the tile delegate, and the provider callbacks
// touch widgets that build creates.
ProductsScreen::ProductsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("productsScreen"));
    searchDelay_ = container_.read(timerFactoryProvider)();
    // Pictures are requested in device pixels so that they stay sharp on dense displays: 48 by 48
    // becomes 96 by 96 at a ratio of 2.
    thumbnails_ = new ProductThumbnails(container_.read(networkAccessProvider), container_.read(remoteImageCacheProvider),
        QSize(ProductTileDelegate::kImageSize, ProductTileDelegate::kImageSize) * devicePixelRatioF(), this);
    build();
    connect(thumbnails_, &ProductThumbnails::settled, this, &ProductsScreen::repaintPicture);
    ui::follow(this, container_, productsProvider, [this](const auto&) { takeCatalogue(); });
    ui::follow(this, container_, productsCachedAtProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    // Puts the first search off until the event loop runs, after construction has finished. With
    // this as context, the call is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { container_.notifier(productsProvider).search(); });
}

// A pending delay would otherwise call showList through a captured pointer to a screen that no
// longer exists.
ProductsScreen::~ProductsScreen() { searchDelay_->cancel(); }

// Pairs with hideEvent, so the thumbnails are paused whenever the screen is hidden.
void ProductsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    thumbnails_->setPaused(false);
}

void ProductsScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    thumbnails_->setPaused(true);
}

void ProductsScreen::repaintPicture(const QString& url)
{
    // Only tiles on screen ask for pictures, so only those can be waiting for this one.
    const QRect visible = list_->viewport()->rect();
    // Walks down from the topmost visible tile and stops below the viewport, so the cost depends
    // on the tiles in view and not on the catalogue's size. An empty list gives an invalid index
    // and no pass. The walk goes on after a match because several products can share one picture.
    for (QModelIndex index = list_->indexAt(visible.topLeft()); index.isValid();
         index = index.siblingAtRow(index.row() + 1)) {
        const QRect rect = list_->visualRect(index);
        if (rect.top() > visible.bottom())
            break;
        if (model_->productAt(index.row()).imageUrl == url)
            list_->update(index);
    }
}

// Creates every control once, from top to bottom, and connects it. Chips and combos get their
// shown state later from redraw, and the per-location stock boxes are made only when a prepared
// catalogue names the locations.
void ProductsScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    header_ = new ui::PageHeader(QStringLiteral("Product Inventory"), ui::PageHeader::Back::None, this);
    clearFilters_ = new QPushButton(ui::materialIcon(QStringLiteral("filter_alt_off"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Clear filters"), header_);
    clearFilters_->setFlat(true);
    connect(clearFilters_, &QPushButton::clicked, this, &ProductsScreen::clearAllFilters);
    header_->addBarWidget(clearFilters_);
    download_ = new QToolButton(header_);
    download_->setIcon(ui::materialIcon(QStringLiteral("cloud_download"), palette().color(QPalette::ButtonText), 20));
    download_->setToolTip(QStringLiteral("Download products from Shopify"));
    // Starts the download as a detached task; redraw disables the button while the provider is
    // loading.
    connect(download_, &QToolButton::clicked, this, [this] {
        platform::startDetached(container_.notifier(productsProvider).downloadAll(), QStringLiteral("products-download"));
    });
    header_->addBarWidget(download_);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showProductsHelp(this); });
    column->addWidget(header_);

    loading_ = new QProgressBar(this);
    // An empty range makes the bar a busy indicator without a percentage.
    loading_->setRange(0, 0);
    loading_->setFixedHeight(3);
    loading_->setTextVisible(false);
    column->addWidget(loading_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("productsStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setContentsMargins(12, 4, 12, 4);
    status_->setAutoFillBackground(true);
    column->addWidget(status_);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 0, 8, 0);
    search_ = new QLineEdit(this);
    auto* fieldStyle = new SearchFieldStyle;
    // QWidget::setStyle does not take ownership of the style, so the screen becomes its parent to
    // have it deleted.
    fieldStyle->setParent(this);
    search_->setStyle(fieldStyle);
    search_->setPlaceholderText(QStringLiteral("Search products\u2026"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    searchRow->addWidget(search_, 1);
    clearSearch_ = new QToolButton(this);
    clearSearch_->setIcon(ui::materialIcon(QStringLiteral("clear"), palette().color(QPalette::ButtonText), 18));
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->hide();
    searchRow->addWidget(clearSearch_);
    scan_ = new QToolButton(this);
    scan_->setIcon(ui::materialIcon(QStringLiteral("qr_code_scanner"), palette().color(QPalette::ButtonText), 20));
    scan_->setToolTip(QStringLiteral("Scan a barcode to filter"));
    searchRow->addWidget(scan_);
    category_ = new QComboBox(this);
    category_->setPlaceholderText(QStringLiteral("Category"));
    searchRow->addWidget(category_);
    column->addLayout(searchRow);
    // Also fires when the code changes the text, not just on typing. Only the list depends on the
    // search text, so the delayed call goes to showList and skips the other controls.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearSearch_->setVisible(!text.isEmpty());
        searchDelay_->start(std::chrono::milliseconds(kSearchDelayMs), [this] { showList(); });
    });
    connect(clearSearch_, &QToolButton::clicked, this, [this] {
        // The first cancel drops a delay still running even if the box is already empty, when
        // clear sends no signal. The second drops the delay that clear starts through textChanged,
        // as redraw filters at once.
        searchDelay_->cancel();
        search_->clear();
        searchDelay_->cancel();
        redraw();
    });
    connect(scan_, &QToolButton::clicked, this,
        [this] { platform::startDetached(scanToFilter(), QStringLiteral("products-scan")); });
    // The activated signal comes only from a user's choice, so refilling the combo in code does
    // not come back here. "All categories" carries an empty value, which becomes no category
    // filter.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        const QString chosen = category_->itemData(index).toString();
        filters_.category = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        redraw();
    });

    price_ = new ui::PriceRangeFilter(priceRangeOf(filters_), this);
    price_->setContentsMargins(8, 0, 8, 0);
    connect(price_, &ui::PriceRangeFilter::changed, this, [this](const ui::PriceRange& range) {
        filters_.basis = range.basis == ui::PriceBasis::Cost ? PriceBasis::cost : PriceBasis::selling;
        filters_.minPrice = range.min;
        filters_.maxPrice = range.max;
        redraw();
    });
    column->addWidget(price_);

    QStringList letters{QStringLiteral("All")};
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.append(QString(QChar(c)));
    auto* letterScroll = new QScrollArea(this);
    letterScroll->setFrameShape(QFrame::NoFrame);
    letterScroll->setWidgetResizable(true);
    letterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    letterScroll->setFixedHeight(40);
    // A second tap on the chosen letter lifts the filter, just as "All" does.
    letterScroll->setWidget(chipRow(letters, [this](const QString& text) {
        if (text == QStringLiteral("All") || (filters_.letter && QString(*filters_.letter) == text))
            filters_.letter.reset();
        else
            filters_.letter = text.at(0);
        redraw();
    }));
    column->addWidget(letterScroll);
    // Sizes toggle independently, so several can be chosen together: remove returns false when the
    // size was not in the set, and then it is added.
    column->addWidget(chipRow(browserSizes(), [this](const QString& size) {
        if (!filters_.sizes.remove(size))
            filters_.sizes.insert(size);
        redraw();
    }));

    auto* sortRow = new QWidget(this);
    auto* sorts = new QHBoxLayout(sortRow);
    sorts->setContentsMargins(8, 0, 8, 0);
    // Both name directions share one optional value, so choosing one replaces the other, and
    // tapping the active one again ends the sort.
    const auto nameChip = [this, sortRow, sorts](const QString& text, NameSort sort) {
        QToolButton* chip = browserChip(text, sortRow);
        chips_.insert(text, chip);
        connect(chip, &QToolButton::clicked, this, [this, sort] {
            filters_.nameSort = filters_.nameSort == sort ? std::nullopt : std::optional<NameSort>(sort);
            redraw();
        });
        sorts->addWidget(chip);
    };
    // Works like the name chips on a separate value, so a size sort and a name sort can both be
    // set.
    const auto sizeChip = [this, sortRow, sorts](const QString& text, SizeSort sort) {
        QToolButton* chip = browserChip(text, sortRow);
        chips_.insert(text, chip);
        connect(chip, &QToolButton::clicked, this, [this, sort] {
            filters_.sizeSort = filters_.sizeSort == sort ? std::nullopt : std::optional<SizeSort>(sort);
            redraw();
        });
        sorts->addWidget(chip);
    };
    nameChip(QStringLiteral("A\u2013Z"), NameSort::az);
    nameChip(QStringLiteral("Z\u2013A"), NameSort::za);
    sorts->addWidget(browserDivider(sortRow));
    sizeChip(QStringLiteral("Largest first"), SizeSort::desc);
    sizeChip(QStringLiteral("Smallest first"), SizeSort::asc);
    stockSortPart_ = new QWidget(sortRow);
    auto* stockSortRow = new QHBoxLayout(stockSortPart_);
    stockSortRow->setContentsMargins(0, 0, 0, 0);
    stockSortRow->addWidget(browserDivider(stockSortPart_));
    stockSortRow->addWidget(new QLabel(QStringLiteral("Stock:"), stockSortPart_));
    stockSort_ = new QComboBox(stockSortPart_);
    stockSortRow->addWidget(stockSort_);
    sorts->addWidget(stockSortPart_);
    sorts->addStretch(1);
    // Unpacks the value made by stockSortValue. The dash entry holds no colon, which clears
    // location and direction together so that neither is left without the other.
    connect(stockSort_, &QComboBox::activated, this, [this](int index) {
        const QString value = stockSort_->itemData(index).toString();
        const qsizetype split = value.lastIndexOf(u':');
        if (split < 0) {
            filters_.stockSortLocation.reset();
            filters_.stockSortDirection.reset();
        } else {
            filters_.stockSortLocation = value.left(split);
            filters_.stockSortDirection =
                value.mid(split + 1) == QStringLiteral("highLow") ? StockSort::highLow : StockSort::lowHigh;
        }
        redraw();
    });
    column->addWidget(sortRow);

    stockRow_ = new QWidget(this);
    stockLayout_ = new QHBoxLayout(stockRow_);
    stockLayout_->setContentsMargins(8, 0, 8, 0);
    column->addWidget(stockRow_);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    body_ = new QStackedWidget(this);
    // The pages have to be added in the order of BrowserPage: loading, message, empty, list.
    auto* spinnerPage = new QWidget(body_);
    auto* spinnerRow = new QHBoxLayout(spinnerPage);
    spinnerRow->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), spinnerPage), 0, Qt::AlignCenter);
    body_->addWidget(spinnerPage);
    message_ = new QLabel(body_);
    message_->setObjectName(QStringLiteral("productsMessage"));
    // Plain text keeps characters in an error message from being read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    body_->addWidget(message_);
    empty_ = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* cloud = new QLabel(empty_);
    cloud->setPixmap(ui::materialIcon(QStringLiteral("cloud_download"), Qt::gray, 64).pixmap(64, 64));
    cloud->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(cloud);
    auto* none = new QLabel(QStringLiteral("No products loaded yet."), empty_);
    QFont noneFont = none->font();
    noneFont.setPointSize(16);
    none->setFont(noneFont);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto* tap = new QLabel(QStringLiteral("Tap the download button to fetch\nyour products from Shopify."), empty_);
    tap->setAlignment(Qt::AlignCenter);
    tap->setStyleSheet(QStringLiteral("color: grey;"));
    emptyColumn->addWidget(tap);
    auto* fetch = new QPushButton(ui::materialIcon(QStringLiteral("cloud_download"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Download Products"), empty_);
    fetch->setObjectName(QStringLiteral("downloadProducts"));
    // Goes through the toolbar button so that both share one action; click does nothing while that
    // button is disabled.
    connect(fetch, &QPushButton::clicked, download_, &QToolButton::click);
    emptyColumn->addWidget(fetch, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    body_->addWidget(empty_);
    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("productList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lays out 100 rows at a time and lets events through in between, so a long catalogue does not
    // freeze the window.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(100);
    model_ = new ProductListModel(list_);
    list_->setModel(model_);
    // The view does not take ownership of its delegate, so the list is also made its parent.
    auto* delegate = new ProductTileDelegate(thumbnails_, list_);
    list_->setItemDelegate(delegate);
    connect(delegate, &ProductTileDelegate::badgeTapped, this, &ProductsScreen::onBadge);
    body_->addWidget(list_);
    column->addWidget(body_, 1);
}

// Makes one row of chips and enters each in chips_ under its text, which is how redraw finds it
// again.
QWidget* ProductsScreen::chipRow(const QStringList& texts, const std::function<void(const QString&)>& onTap)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    for (const QString& text : texts) {
        QToolButton* chip = browserChip(text, row);
        chips_.insert(text, chip);
        // Copies the callback and the text, because the parameters are gone by the time a chip is
        // tapped.
        connect(chip, &QToolButton::clicked, this, [onTap, text] { onTap(text); });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return row;
}

// Gives the titles in row order from the model. On the loading and error pages these are still the
// rows shown last, since showList returns there before it updates the model.
QStringList ProductsScreen::listedTitles() const
{
    QStringList titles;
    for (int row = 0; row < model_->rowCount(); ++row)
        titles.append(model_->productAt(row).title);
    return titles;
}

// Skips the work when the same products are already prepared. While a preparation is running the
// catalogue is passed on regardless, or the older one in progress would end up as the final
// result.
void ProductsScreen::takeCatalogue()
{
    const state::AsyncValue<Catalogue> value = container_.read(productsProvider);
    const Catalogue products = value.valueOr({});
    if (prepared_ && prepared_->products == products && !preparing_) {
        redraw();
        return;
    }
    platform::startDetached(prepare(products), QStringLiteral("products-prepare"));
    // By now prepare has run up to its first wait and set preparing_, so a screen without a
    // catalogue shows the loading page.
    redraw();
}

// Keeps to one preparation at a time. A call made meanwhile only leaves its catalogue in waiting_,
// replacing one already there. If B and then C arrive while A is in work, A's result is discarded,
// B is never prepared and C is shown, after two runs.
QCoro::Task<> ProductsScreen::prepare(Catalogue products)
{
    if (preparing_) {
        waiting_ = std::move(products);
        co_return;
    }
    preparing_ = true;
    QPointer self(this);
    std::optional<Catalogue> next = std::move(products);
    while (next) {
        const Catalogue taking = std::move(*next);
        // Moving the value out leaves the optional engaged, so it has to be emptied explicitly for
        // the loop to end.
        next.reset();
        // Named, not a temporary of the co_await: the task's frame keeps it.
        QFuture<BrowserCatalogue> working = QtConcurrent::run(&BrowserCatalogue::of, taking);
        BrowserCatalogue done = co_await working;
        auto made = std::make_shared<const BrowserCatalogue>(std::move(done));
        // The screen may have been destroyed during the wait, so this has to come before any
        // member is touched.
        if (!self)
            co_return;
        ++preparations_;
        // Takes the waiting catalogue, if there is one, and empties the slot. A result that is
        // already superseded is not shown.
        next = std::exchange(waiting_, std::nullopt);
        if (!next) {
            prepared_ = std::move(made);
            // The stored hits were worked out on the previous catalogue and have to go with it.
            searchHits_ = {};
        }
    }
    // Cleared before redraw, and the combos are refilled before it too, because redraw reads the
    // flag through showList and selects entries in those combos.
    preparing_ = false;
    rebuildLocationControls();
    redraw();
}

// Needs prepared_ to be set. Categories are refilled after every preparation, while the location
// controls are rebuilt only when the list of locations has changed.
void ProductsScreen::rebuildLocationControls()
{
    const QStringList categories = prepared_->categories;
    const QString chosen = filters_.category.value_or(QString());
    category_->clear();
    category_->addItem(QStringLiteral("All categories"), QString());
    for (const QString& category : categories)
        category_->addItem(category, category);
    // Index -1 shows the placeholder "Category" while no category filter is set.
    category_->setCurrentIndex(filters_.category ? std::max(0, category_->findData(chosen)) : -1);
    category_->setVisible(!categories.isEmpty());

    if (prepared_->locations == shownLocations_)
        return;
    shownLocations_ = prepared_->locations;
    stockSort_->clear();
    stockSort_->addItem(QStringLiteral("\u2014"), QString());
    for (const BrowserLocation& location : shownLocations_) {
        stockSort_->addItem(location.label + QStringLiteral(" \u2193"), stockSortValue(location.id, StockSort::highLow));
        stockSort_->addItem(location.label + QStringLiteral(" \u2191"), stockSortValue(location.id, StockSort::lowHigh));
    }
    // The map points at the boxes deleted just below, so it is emptied first.
    stockBoxes_.clear();
    // Deleting a layout item does not delete its widget, so both are deleted. The closing stretch
    // has no widget, and deleting null does nothing.
    while (QLayoutItem* item = stockLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const BrowserLocation& location : shownLocations_) {
        // A location already known keeps its chosen option; a new one starts at "any".
        if (!filters_.stock.contains(location.id))
            filters_.stock.insert(location.id, StockOption::any);
        auto* label = new QLabel(location.label + u':', stockRow_);
        label->setTextFormat(Qt::PlainText);
        stockLayout_->addWidget(label);
        auto* box = new QComboBox(stockRow_);
        for (StockOption option : kStockOptions)
            box->addItem(stockOptionLabel(option), int(option));
        // The handler outlives the loop, so it takes its own copy of the id.
        const QString id = location.id;
        connect(box, &QComboBox::activated, this, [this, box, id](int index) {
            filters_.stock[id] = StockOption(box->itemData(index).toInt());
            redraw();
        });
        stockBoxes_.insert(id, box);
        stockLayout_->addWidget(box);
    }
    stockLayout_->addStretch(1);
}

// Sets the controls from the providers and filters_, never the other way round. The category combo
// and the price range are not touched here, so code that changes those filters has to update the
// two widgets itself.
void ProductsScreen::redraw()
{
    const bool loading = container_.read(productsProvider).isLoading();
    download_->setEnabled(!loading);
    loading_->setVisible(loading);
    const std::optional<QDateTime> cachedAt = container_.read(productsCachedAtProvider);
    // The date line is hidden during loading, when the busy bar is shown, and as long as no cache
    // date is known.
    status_->setVisible(!loading && cachedAt.has_value());
    if (cachedAt && prepared_)
        status_->setText(QString::number(prepared_->products.size()) + QStringLiteral(" products  \u00b7  Updated ")
            + cachedAt->toString(QStringLiteral("dd/MM/yyyy HH:mm")));

    const bool hasLocations = prepared_ && !prepared_->locations.isEmpty();
    stockSortPart_->setVisible(hasLocations);
    stockRow_->setVisible(hasLocations);
    // Finds each chip's filter from its text: one character means a letter, and anything unmatched
    // is taken for a size. Texts therefore have to be unique across the rows, and a size needs
    // more than one character.
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) {
        const QString& text = it.key();
        bool on = false;
        if (text == QStringLiteral("All"))
            on = !filters_.letter;
        else if (text.size() == 1)
            on = filters_.letter && QString(*filters_.letter) == text;
        else if (text == QStringLiteral("A\u2013Z"))
            on = filters_.nameSort == NameSort::az;
        else if (text == QStringLiteral("Z\u2013A"))
            on = filters_.nameSort == NameSort::za;
        else if (text == QStringLiteral("Largest first"))
            on = filters_.sizeSort == SizeSort::desc;
        else if (text == QStringLiteral("Smallest first"))
            on = filters_.sizeSort == SizeSort::asc;
        else
            on = filters_.sizes.contains(text);
        // Sets the mark without sending clicked, so the handlers do not run again. It also
        // corrects the toggle that Qt made on the tap itself.
        it.value()->setChecked(on);
    }
    // Falls back to the dash at index 0 unless location and direction are both set and the pair is
    // in the list.
    stockSort_->setCurrentIndex(filters_.stockSortComplete()
            ? std::max(0, stockSort_->findData(stockSortValue(*filters_.stockSortLocation, *filters_.stockSortDirection)))
            : 0);
    for (auto it = stockBoxes_.cbegin(); it != stockBoxes_.cend(); ++it)
        it.value()->setCurrentIndex(it.value()->findData(int(filters_.stock.value(it.key(), StockOption::any))));
    showList();
}

// The one place where the search text enters the filters. The tests run in order: loading hides an
// error, and an error hides the list.
void ProductsScreen::showList()
{
    const state::AsyncValue<Catalogue> value = container_.read(productsProvider);
    filters_.search = search_->text();
    clearFilters_->setVisible(filters_.active());
    // A first preparation also counts as loading. When a catalogue is already prepared, its list
    // stays up while the next one is worked on.
    if (value.isLoading() || (!prepared_ && preparing_)) {
        body_->setCurrentIndex(kLoadingPage);
        return;
    }
    if (value.hasError()) {
        message_->setText(QStringLiteral("Error: ") + value.error());
        body_->setCurrentIndex(kMessagePage);
        return;
    }
    // The hits are kept between calls so that browseProducts can use them again for the same
    // catalogue.
    QList<qsizetype> places = prepared_ ? browseProducts(*prepared_, filters_, &searchHits_) : QList<qsizetype>{};
    if (places.isEmpty()) {
        model_->show(prepared_, {});
        // An empty result has two readings: without a cache date nothing has been downloaded yet,
        // so the download page is offered; with one, the filters have excluded everything.
        if (!container_.read(productsCachedAtProvider)) {
            body_->setCurrentIndex(kEmptyPage);
        } else {
            message_->setText(QStringLiteral("No products match the current filters"));
            body_->setCurrentIndex(kMessagePage);
        }
        return;
    }
    model_->show(prepared_, std::move(places));
    body_->setCurrentIndex(kListPage);
}

void ProductsScreen::clearAllFilters()
{
    // Cancels on both sides of clear, as the clear button of the search box does, so that no
    // delayed showList follows the redraw.
    searchDelay_->cancel();
    search_->clear();
    searchDelay_->cancel();
    filters_.clear();
    // Gives each location shown its "any" entry again after the filters were emptied.
    for (const BrowserLocation& location : shownLocations_)
        filters_.stock.insert(location.id, StockOption::any);
    // Redraw leaves these two widgets alone, so they are reset here.
    price_->setRange(priceRangeOf(filters_));
    category_->setCurrentIndex(-1);
    redraw();
}

// Waits for a code and puts it into the search box as if typed, but filters without the delay. A
// cancelled scan or a blank code leaves the current search as it was.
QCoro::Task<> ProductsScreen::scanToFilter()
{
    QPointer self(this);
    const std::optional<QString> scanned = co_await ui::scanBarcode(this);
    if (!self || !scanned)
        co_return;
    const QString code = scanned->trimmed();
    if (code.isEmpty())
        co_return;
    searchDelay_->cancel();
    search_->setText(code);
    searchDelay_->cancel();
    redraw();
}

void ProductsScreen::onBadge(int row, const TileBadge& badge)
{
    const ShopifyProduct& product = model_->productAt(row);
    // Stops a badge that names no variant, whose index is -1, and an index beyond the product's
    // variants.
    if (badge.variant < 0 || badge.variant >= product.variants.size())
        return;
    const ProductVariant& variant = product.variants[badge.variant];
    // A sole variant is passed as null, so the label is made from the product and location alone.
    const QString label =
        stockEditLabel(product, product.variants.size() == 1 ? nullptr : &variant, badge.locationLabel);
    platform::startDetached(editStock(variant.id, variant.inventoryItemId, badge.locationId, badge.stock, label),
        QStringLiteral("products-stock-edit"));
}

// Takes its arguments by value, because the badge and the catalogue they come from can be gone
// before the dialog closes. The steps are: ask for the level, set it in the store, then update the
// local figure or explain the failure.
QCoro::Task<> ProductsScreen::editStock(
    QString variantId, QString inventoryItemId, QString locationId, qint64 current, QString label)
{
    QPointer self(this);
    const std::shared_ptr<ShopifyInventoryApi> api = container_.read(shopifyInventoryApiProvider);
    if (!api) {
        ui::showTransientMessage(this, QStringLiteral("Not connected to Shopify"));
        co_return;
    }
    // Without a value there is nothing to write, so the edit ends without a message.
    const std::optional<qint64> level = co_await editStockLevel(this, label, current);
    if (!level || !self)
        co_return;
    QString failure;
    try {
        // The level is set only while the store still holds the figure the badge showed,
        // so that a sale taken meanwhile is not overwritten.
        QList<StockLevelToSet> levels;
        levels.append(StockLevelToSet{inventoryItemId, locationId, *level, current});
        co_await api->setInventoryLevels(std::move(levels));
    } catch (...) {
        // Only the text is kept here, because C++ does not allow co_await inside a catch block and
        // the failure path has another request to wait for.
        failure = errorMessage(std::current_exception());
    }
    if (failure.isEmpty()) {
        if (!self)
            co_return;
        // Runs only after the store has accepted the level, so the local figure does not get ahead
        // of it. The container is reached through the screen, hence the check on self just before.
        container_.notifier(productsProvider).updateStockLocally(inventoryItemId, locationId, *level);
        ui::showTransientMessage(this, QStringLiteral("Stock updated to ") + QString::number(*level));
        co_return;
    }
    // Tell the figure the store holds now when it is not the one shown.
    std::optional<qint64> held;
    try {
        const QStringList asked{variantId};
        const QMap<QString, qint64> now = co_await api->getVariantStockAtLocation(asked, locationId);
        // A variant missing from the answer leaves held empty; value alone would give 0 and look
        // like a real figure.
        if (now.contains(variantId))
            held = now.value(variantId);
    } catch (...) {
        // The refusal itself is still told.
    }
    if (!self)
        co_return;
    QString text = QStringLiteral("Failed to update stock: ") + failure;
    // If the badge showed 7 and the store now holds 6, the note tells the 6. If it still holds 7,
    // the failure had another cause and only its message is shown.
    if (held && *held != current)
        text += stockChangedNote(*held);
    ui::showTransientMessage(this, text, ui::MessageTone::Error);
}

} // namespace ravelin::lookup
