/*
 * Keeps the till's search field, product rows and camera scanner in step with shared provider
 * values: the search text, the scanning flag and the search index. Typing, clearing and taps in
 * the field write to the providers, and the change comes back through refresh(), which updates the
 * field, the rows and the results area. The in-stock filter is held by the browser itself, so its
 * button calls refresh() directly. A hidden browser only notes that it is stale and catches up
 * when shown. Tapped rows and entered barcodes are handed on to the till.
 */
#include "screens/pos/product_browser.h"

#include "design/widgets/material_icon.h"
#include "providers/platform_providers.h"
#include "providers/remote_image_cache_provider.h"
#include "providers/pos/pos_search_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/value_releaser_provider.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "providers/shell/settings_tab_request.h"
#include "screens/online_store/catalogue_notice.h"
#include "screens/pos/inline_scanner.h"
#include "screens/pos/product_list_view.h"
#include "screens/pos/product_row_delegate.h"
#include "screens/pos/till_barcode.h"
#include "screens/pos/variant_picker_dialog.h"
#include "services/product_thumbnails.h"
#include "state/provider_container.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

// The order matters: the row delegate made in buildLayout() takes the model and thumbnails, so
// they come first, while the repaint connection needs the list and comes after. The followers are
// told not to run at once, and the single refresh() at the end does the first fill.
ProductBrowser::ProductBrowser(state::ProviderContainer& container, Placement placement, QWidget* parent)
    : QWidget(parent), container_(container), compact_(placement.compact), panelHeight_(placement.panelHeight)
{
    setObjectName(QStringLiteral("productBrowser"));
    model_ = new ProductListModel(container_.read(valueReleaserProvider), this);
    // Thumbnails are asked for in physical pixels: at a pixel ratio of 2 each side is twice
    // kThumb, which keeps them sharp.
    thumbnails_ = new ProductThumbnails(container_.read(networkAccessProvider), container_.read(remoteImageCacheProvider),
        QSize(ProductRowDelegate::kThumb, ProductRowDelegate::kThumb) * devicePixelRatioF(), this);
    buildLayout(placement);
    // An item view paints its rows on the viewport, so that is the widget to update when a
    // thumbnail arrives.
    connect(thumbnails_, &ProductThumbnails::settled, list_->viewport(), qOverload<>(&QWidget::update));

    const auto changed = [this](const auto&) { refresh(); };
    // The index goes loading and back with each catalogue change; only a new one
    // changes the rows.
    ui::follow(
        this, container_, tillSearchIndexProvider,
        [this](const state::AsyncValue<std::shared_ptr<const TillSearchIndex>>& next) {
            if (next.valueOr(nullptr).get() != model_->products().index())
                refresh();
        },
        ui::Now::No);
    ui::follow(this, container_, posProductSearchProvider, changed, ui::Now::No);
    ui::follow(this, container_, posScanningProvider, changed, ui::Now::No);
    refresh();
}

ProductBrowser::~ProductBrowser() = default;

// Stacks the parts from top to bottom: header, search row, notice, results, actions. In the wide
// form the results take the spare height; in the compact form they have a set height and a stretch
// at the bottom takes the rest.
void ProductBrowser::buildLayout(const Placement& placement)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adding a widget to this layout makes the browser its parent, and so its owner; the same goes
    // for the actions below.
    if (placement.header)
        column->addWidget(placement.header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("productSearch"));
    search_->setPlaceholderText(QStringLiteral("Search products…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText)),
        QLineEdit::LeadingPosition);
    clear_ = new QToolButton(search_);
    clear_->setText(QStringLiteral("×"));
    clear_->setToolTip(QStringLiteral("Clear search"));
    clear_->setCursor(Qt::ArrowCursor);
    clear_->setAutoRaise(true);
    clear_->hide();
    auto* inField = new QHBoxLayout(search_);
    inField->setContentsMargins(0, 0, 4, 0);
    inField->addStretch();
    inField->addWidget(clear_);
    searchRow->addWidget(search_, 1);
    scan_ = new QToolButton(this);
    scan_->setIcon(ui::materialIcon(QStringLiteral("qr_code_scanner"), palette().color(QPalette::ButtonText)));
    scan_->setToolTip(QStringLiteral("Scan barcode"));
    searchRow->addWidget(scan_);
    stock_ = new QToolButton(this);
    stock_->setCheckable(true);
    searchRow->addWidget(stock_);
    column->addLayout(searchRow);
    notice_ = new online_store::CatalogueNotice(container_, this);
    notice_->offerConnectionSettings([this] { openSettingsAt(container_, kConnectionSettingsTab); });
    column->addWidget(notice_);

    results_ = new QFrame(this);
    results_->setObjectName(QStringLiteral("productResults"));
    auto* inside = new QVBoxLayout(results_);
    // The compact form draws a border one pixel wide, and this margin keeps the contents from
    // covering it.
    inside->setContentsMargins(compact_ ? 1 : 0, compact_ ? 1 : 0, compact_ ? 1 : 0, compact_ ? 1 : 0);
    stack_ = new QStackedWidget(results_);
    list_ = new ProductListView(stack_);
    list_->setObjectName(QStringLiteral("productList"));
    list_->setModel(model_);
    // A view does not take ownership of its delegate, so the list is given as its parent.
    list_->setItemDelegate(new ProductRowDelegate(thumbnails_, list_));
    // Without tracking, a widget gets mouse moves only while a button is held.
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    empty_ = new QLabel(QStringLiteral("No products found"), stack_);
    empty_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    // Taps in the field turn the camera off.
    search_->installEventFilter(this);
    inside->addWidget(stack_);
    if (compact_) {
        results_->setStyleSheet(QStringLiteral("#productResults { border: 1px solid palette(mid); border-radius: 8px; }"));
        column->addWidget(results_);
    } else {
        column->addWidget(results_, 1);
    }
    if (placement.actions) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        column->addWidget(divider);
        column->addWidget(placement.actions);
    }
    if (compact_)
        column->addStretch();

    // textEdited fires for the user's edits only, so the setText() in refresh() does not come back
    // here as typing. For the same reason the clear button has to call onTyped() itself after
    // clear().
    connect(search_, &QLineEdit::textEdited, this, &ProductBrowser::onTyped);
    connect(clear_, &QToolButton::clicked, this, [this] {
        search_->clear();
        onTyped(QString());
    });
    connect(scan_, &QToolButton::clicked, this, &ProductBrowser::openBarcodeEntry);
    connect(stock_, &QToolButton::toggled, this, [this](bool on) {
        inStockOnly_ = on;
        stock_->setToolTip(on ? QStringLiteral("Showing in-stock only — tap to show out of stock")
                              : QStringLiteral("Hide out-of-stock products"));
        stock_->setIcon(ui::materialIcon(QStringLiteral("inventory_2"),
            on ? palette().color(QPalette::Highlight) : palette().color(QPalette::ButtonText)));
        refresh();
    });
    // toggled does not fire for the starting state, so the unchecked look is set once by hand.
    stock_->setToolTip(QStringLiteral("Hide out-of-stock products"));
    stock_->setIcon(ui::materialIcon(QStringLiteral("inventory_2"), palette().color(QPalette::ButtonText)));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
}

// Thumbnail loading pauses while the browser is hidden. On return the rows are rebuilt only if
// something changed meanwhile.
void ProductBrowser::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    thumbnails_->setPaused(!shown);
    if (shown && stale_)
        refresh();
}

void ProductBrowser::setPanelHeight(double height)
{
    panelHeight_ = height;
    updateResultsArea();
}

// Writes to the providers and leaves the rows alone; the followers set up in the constructor bring
// the change back through refresh().
void ProductBrowser::onTyped(const QString& text)
{
    container_.notifier(posScanningProvider).set(false);
    container_.notifier(posProductSearchProvider).set(text);
}

// The press is noticed but not consumed, so the field still takes the focus and places its cursor.
bool ProductBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::MouseButtonPress)
        container_.notifier(posScanningProvider).set(false);
    return QWidget::eventFilter(watched, event);
}

// Marks the rows stale before testing shown_, so a change that arrives while hidden is remembered
// for setShown().
void ProductBrowser::refresh()
{
    stale_ = true;
    if (!shown_)
        return;
    stale_ = false;
    const QString text = container_.read(posProductSearchProvider);
    // The field is written only when it differs, because setText() moves the cursor to the end.
    // Someone typing in the middle of a word already has the same text in both places and keeps
    // their position.
    if (search_->text() != text) {
        search_->setText(text);
        search_->setCursorPosition(int(text.size()));
    }
    clear_->setVisible(!text.isEmpty());
    rebuildList();
    updateResultsArea();
}

void ProductBrowser::rebuildList()
{
    // The search takes a fraction of a millisecond even over the whole catalogue; the
    // rows refer to the index's records rather than copying them.
    auto index = container_.read(tillSearchIndexProvider).valueOr(nullptr);
    // Without an index the result is empty. The search has to finish before the next statement
    // moves the index away.
    std::vector<int> found = index ? index->search(container_.read(posProductSearchProvider), inStockOnly_)
                                   : std::vector<int>();
    // The numbers found have meaning only within this index, so both are handed over together.
    model_->setProducts(ProductRows(std::move(index), std::move(found)));
    ++rebuilds_;
    // The rows above are set even while scanning, so the list is current when the scanner closes.
    // One scanner is kept for as long as scanning stays on, and its close callback only clears the
    // flag; the removal below follows from that.
    if (container_.read(posScanningProvider)) {
        if (!scanner_) {
            scanner_ = new InlineScanner(
                container_, [this] { container_.notifier(posScanningProvider).set(false); }, stack_);
            stack_->addWidget(scanner_);
        }
        stack_->setCurrentWidget(scanner_);
        return;
    }
    // The scanner starts afresh each time scanning is turned on. It goes later: its own
    // close control may be what turned scanning off.
    if (scanner_) {
        stack_->removeWidget(scanner_);
        scanner_->deleteLater();
        scanner_ = nullptr;
    }
    // The cast gives both sides of the conditional one common type.
    stack_->setCurrentWidget(model_->rowCount() > 0 ? static_cast<QWidget*>(list_) : empty_);
}

// Applies to the compact form only, where the panel appears while scanning or while there is
// search text. The height is kept between 0 and the limit for the mode and then cut to whole
// pixels: -20 gives 0, and 99.6 gives 99 if the limit is higher.
void ProductBrowser::updateResultsArea()
{
    if (!compact_)
        return;
    const bool scanning = container_.read(posScanningProvider);
    results_->setVisible(scanning || !container_.read(posProductSearchProvider).isEmpty());
    const int most = scanning ? kMostScanningPanelHeight : kMostPanelHeight;
    results_->setFixedHeight(int(std::clamp(panelHeight_, 0.0, double(most))));
}

// Adds the product's variant or asks which one. Two titled sizes count 2 and open the picker,
// which lists every variant; a single variant counts 0 or 1 and is added directly. A product with
// no variants does nothing, nor does a row out of range.
void ProductBrowser::tapRow(int row)
{
    if (row < 0 || row >= model_->products().size())
        return;
    const ProductRecord product = model_->products().at(row);
    const auto titled = std::count_if(product->variants.begin(), product->variants.end(),
        [](const ProductVariant& v) { return v.title != ProductVariant::kDefaultTitle; });
    if (titled > 1) {
        VariantChoices every;
        for (const ProductVariant& variant : product->variants)
            every.append({product, variant});
        // The callback captures the container and not the browser, so the container must outlive
        // the picker.
        openVariantPicker(product->title, every,
            [&container = container_](const VariantChoice& choice) { addTillVariant(container, choice); }, this);
        return;
    }
    if (!product->variants.isEmpty())
        addTillVariant(container_, {product, product->variants.first()});
}

// barcodeDialog_ doubles as the guard against a second dialog. open() returns at once, so the
// outcome is handled when the dialog finishes.
void ProductBrowser::openBarcodeEntry()
{
    if (barcodeDialog_)
        return;
    barcodeDialog_ = new BarcodeEntryDialog(this);
    barcodeDialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is captured separately because the field is cleared first. A code accepted while
    // the browser is hidden is dropped.
    connect(barcodeDialog_, &QDialog::finished, this, [this, dialog = barcodeDialog_](int result) {
        barcodeDialog_ = nullptr;
        if (result == QDialog::Accepted && dialog && shown_)
            handleTillBarcode(container_, dialog->code(), container_.read(allProductsCachedProvider).valueOr({}), this);
    });
    barcodeDialog_->open();
}

} // namespace ravelin::pos
