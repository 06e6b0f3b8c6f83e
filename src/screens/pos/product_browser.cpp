#include "screens/pos/product_browser.h"

#include "design/widgets/material_icon.h"
#include "providers/device_settings.h"
#include "providers/platform_providers.h"
#include "providers/pos_cart_provider.h"
#include "providers/products_provider.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "screens/pos/product_row_delegate.h"
#include "screens/pos/product_thumbnails.h"
#include "state/provider_container.h"
#include "widgets/dialog_title.h"

#include <QLabel>
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

using Choice = std::pair<ProductRecord, ProductVariant>;

// The products whose title holds the search (both lower-cased, untrimmed), and with
// in-stock-only those whose stock is unknown or at least 1, in the catalogue's order.
Catalogue filterProducts(const Catalogue& all, const QString& search, bool inStockOnly, const TillLocations& at)
{
    const QString needle = search.toLower();
    Catalogue shown;
    for (const ProductRecord& product : all) {
        if (!needle.isEmpty() && !product->title.toLower().contains(needle))
            continue;
        if (inStockOnly) {
            const std::optional<qint64> count = tillStockCount(*product, at);
            if (count && *count < 1)
                continue;
        }
        shown.append(product);
    }
    return shown;
}

// The variants a code stands for: barcode or SKU equal to the code trimmed, compared
// lower-cased and whole; each variant once, in catalogue order.
QList<Choice> matchCode(const QString& code, const Catalogue& products)
{
    const QString needle = code.trimmed().toLower();
    QList<Choice> matches;
    if (needle.isEmpty())
        return matches;
    QSet<QString> taken;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            const bool hit = variant.barcode.value_or(QString()).toLower() == needle
                || variant.sku.value_or(QString()).toLower() == needle;
            if (hit && !taken.contains(variant.id)) {
                taken.insert(variant.id);
                matches.append({product, variant});
            }
        }
    }
    return matches;
}

// A modal list of the choices' variant titles with "Cancel"; a tap closes it and
// then picks.
void openVariantPicker(QWidget* parent, const QString& title, const QList<Choice>& choices,
    std::function<void(const Choice&)> onPick)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("variantPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumSize(380, 480);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::dialogTitle(title, dialog));
    auto* list = new QListWidget(dialog);
    for (const Choice& choice : choices)
        list->addItem(choice.second.title);
    column->addWidget(list);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    column->addWidget(cancel, 0, Qt::AlignRight);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, list, choices, onPick](QListWidgetItem* item) {
        const Choice choice = choices.at(list->row(item));
        dialog->accept();
        onPick(choice);
    });
    dialog->open();
}

} // namespace

ProductBrowser::ProductBrowser(state::ProviderContainer& container, Placement placement, QWidget* parent)
    : QWidget(parent), container_(container), compact_(placement.compact), panelHeight_(placement.panelHeight)
{
    setObjectName(QStringLiteral("productBrowser"));
    model_ = new ProductListModel(this);
    thumbnails_ = new ProductThumbnails(container_.read(networkAccessProvider),
        QSize(ProductRowDelegate::kThumb, ProductRowDelegate::kThumb) * devicePixelRatioF(), this);
    buildLayout(placement);
    connect(thumbnails_, &ProductThumbnails::settled, list_->viewport(), qOverload<>(&QWidget::update));

    const auto changed = [this](const auto&) { refresh(); };
    ui::follow(this, container_, allProductsCachedProvider, changed, ui::Now::No);
    ui::follow(this, container_, shopLocationIdProvider, changed, ui::Now::No);
    ui::follow(this, container_, barLocationIdProvider, changed, ui::Now::No);
    refresh();
}

ProductBrowser::~ProductBrowser() = default;

void ProductBrowser::buildLayout(const Placement& placement)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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

    results_ = new QFrame(this);
    results_->setObjectName(QStringLiteral("productResults"));
    auto* inside = new QVBoxLayout(results_);
    inside->setContentsMargins(compact_ ? 1 : 0, compact_ ? 1 : 0, compact_ ? 1 : 0, compact_ ? 1 : 0);
    stack_ = new QStackedWidget(results_);
    list_ = new QListView(stack_);
    list_->setObjectName(QStringLiteral("productList"));
    list_->setModel(model_);
    list_->setItemDelegate(new ProductRowDelegate(thumbnails_, list_));
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    empty_ = new QLabel(QStringLiteral("No products found"), stack_);
    empty_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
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
    stock_->setToolTip(QStringLiteral("Hide out-of-stock products"));
    stock_->setIcon(ui::materialIcon(QStringLiteral("inventory_2"), palette().color(QPalette::ButtonText)));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
}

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

void ProductBrowser::onTyped(const QString& text)
{
    searchText_ = text;
    refresh();
}

void ProductBrowser::refresh()
{
    stale_ = true;
    if (!shown_)
        return;
    stale_ = false;
    if (search_->text() != searchText_) {
        search_->setText(searchText_);
        search_->setCursorPosition(int(searchText_.size()));
    }
    clear_->setVisible(!searchText_.isEmpty());
    rebuildList();
    updateResultsArea();
}

void ProductBrowser::rebuildList()
{
    source_ = container_.read(allProductsCachedProvider).valueOr({});
    locations_ = {container_.read(shopLocationIdProvider), container_.read(barLocationIdProvider)};
    model_->setProducts(filterProducts(source_, searchText_, inStockOnly_, locations_), locations_);
    stack_->setCurrentWidget(model_->rowCount() > 0 ? static_cast<QWidget*>(list_) : empty_);
    ++rebuilds_;
}

void ProductBrowser::updateResultsArea()
{
    if (!compact_)
        return;
    const bool open = !searchText_.isEmpty();
    results_->setVisible(open);
    results_->setFixedHeight(int(std::clamp(panelHeight_, 0.0, double(kMostPanelHeight))));
}

void ProductBrowser::tapRow(int row)
{
    if (row < 0 || row >= model_->products().size())
        return;
    const ProductRecord product = model_->products().at(row);
    QList<Choice> choosing;
    for (const ProductVariant& variant : product->variants) {
        if (variant.title != ProductVariant::kDefaultTitle)
            choosing.append({product, variant});
    }
    const std::optional<QString> shop = locations_.shop;
    if (choosing.size() > 1) {
        QList<Choice> every;
        for (const ProductVariant& variant : product->variants)
            every.append({product, variant});
        QPointer<ProductBrowser> self(this);
        openVariantPicker(this, product->title, every, [self, shop](const Choice& choice) {
            if (self)
                self->addVariant(*choice.first, choice.second, shop);
        });
        return;
    }
    if (!product->variants.isEmpty())
        addVariant(*product, product->variants.first(), shop);
}

void ProductBrowser::openBarcodeEntry()
{
    if (barcodeDialog_)
        return;
    barcodeDialog_ = new BarcodeEntryDialog(this);
    barcodeDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(barcodeDialog_, &QDialog::finished, this, [this, dialog = barcodeDialog_](int result) {
        barcodeDialog_ = nullptr;
        if (result == QDialog::Accepted && dialog && shown_)
            handleBarcode(dialog->code(), container_.read(allProductsCachedProvider).valueOr({}));
    });
    barcodeDialog_->open();
}

void ProductBrowser::handleBarcode(const QString& code, const Catalogue& products)
{
    const std::optional<QString> shop = container_.read(shopLocationIdProvider);
    const QList<Choice> matches = matchCode(code, products);
    if (matches.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("No product found for barcode: ") + code);
        return;
    }
    if (matches.size() == 1) {
        addVariant(*matches.first().first, matches.first().second, shop);
        return;
    }
    QPointer<ProductBrowser> self(this);
    openVariantPicker(this, QStringLiteral("Select variant"), matches, [self, shop](const Choice& choice) {
        if (self)
            self->addVariant(*choice.first, choice.second, shop);
    });
}

void ProductBrowser::addVariant(
    const ShopifyProduct& product, const ProductVariant& variant, const std::optional<QString>& shopLocationId)
{
    const std::optional<QString> bar = container_.read(barLocationIdProvider);
    container_.notifier(posCartProvider)
        .addItem(product.title, sourceLocationForLine(product.title, variant, bar, shopLocationId), variant.id,
            variant.title, tillVariantPrice(variant), product.imageUrl);
}

} // namespace ravelin::pos
