/*
 * Lists the supplier offers for one product variant, cheapest bottle first, and writes a chosen
 * bottle price to Shopify as the variant's cost. open() gathers the variant and its catalogue rows
 * and shows the sheet only when both are found; the constructor sorts the rows and builds one
 * entry for each. The offers, progress bars, buttons and comparison labels are matched by index,
 * so the offers must keep their order once the entries exist. A click runs setCost(), which
 * updates the store first and the local products second, then closes the sheet; writing_ blocks a
 * second write meanwhile.
 */
#include "screens/suppliers/supplier_price_sheet.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::suppliers {

namespace {

const QString kNoInventoryItemMessage = QStringLiteral("This variant has no inventory item in Shopify");
const QString kFailedPrefix = QStringLiteral("Failed to update cost: ");

QString money2(double pounds) { return money::pounds(pence::fromPounds(pounds)); }

StatusTone toneOf(CostDirection direction)
{
    switch (direction) {
    case CostDirection::dearer:
        return StatusTone::bad;
    case CostDirection::cheaper:
        return StatusTone::good;
    case CostDirection::same:
        break;
    }
    return StatusTone::neutral;
}

QString colourStyle(const QColor& colour) { return QStringLiteral("color: %1;").arg(colour.name()); }

} // namespace

// A variant with an empty or default title is labelled by its product alone. Otherwise both are
// joined, so product "Gin" with variant "70cl" reads "Gin — 70cl".
PriceSheetVariant PriceSheetVariant::of(const ShopifyProduct& product, const ProductVariant& variant)
{
    const bool titled = !variant.title.isEmpty() && variant.title != ProductVariant::kDefaultTitle;
    return PriceSheetVariant{
        .label = titled ? product.title + QStringLiteral(" \u2014 ") + variant.title : product.title,
        .variantId = variant.id,
        .inventoryItemId = variant.inventoryItemId,
        .cost = variant.unitCost,
    };
}

QList<SupplierOffer> sortedOffers(QList<SupplierProduct> rows)
{
    QList<SupplierOffer> offers;
    offers.reserve(rows.size());
    for (SupplierProduct& row : rows) {
        // Read before the row is moved into the offer on the next line, since a moved-from row
        // could no longer be relied on for its price.
        const double bottle = row.bottleCost();
        offers.append(SupplierOffer{std::move(row), bottle, false});
    }
    // The stable sort leaves offers of equal price in the order the catalogue gave them.
    std::stable_sort(offers.begin(), offers.end(),
        [](const SupplierOffer& a, const SupplierOffer& b) { return a.bottlePrice < b.bottlePrice; });
    if (!offers.isEmpty()) {
        const double best = offers.first().bottlePrice;
        // Exact comparison works here because best is a copy of one of these very values. Ties are
        // all marked: 4.50, 4.50 and 5.00 give two best offers.
        for (SupplierOffer& offer : offers)
            offer.best = offer.bottlePrice == best;
    }
    return offers;
}

// Differences under half a penny count as equal. Against a cost of 5.00, a bottle at 5.004 is "=
// current", one at 5.25 is dearer by 0.25 and one at 4.80 is cheaper by 0.20. The amount is passed
// on as a positive number because the arrow and the word already tell the direction.
CostComparison compareWithCost(double bottlePrice, double cost)
{
    const double d = bottlePrice - cost;
    if (d > -0.005 && d < 0.005)
        return {QStringLiteral("= current"), CostDirection::same};
    if (d > 0)
        return {QStringLiteral("\u25B2 ") + money2(d) + QStringLiteral(" dearer"), CostDirection::dearer};
    return {QStringLiteral("\u25BC ") + money2(-d) + QStringLiteral(" cheaper"), CostDirection::cheaper};
}

SupplierPriceSheet::SupplierPriceSheet(
    state::ProviderContainer& container, PriceSheetVariant variant, QList<SupplierProduct> rows, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , variant_(std::move(variant))
    , offers_(sortedOffers(std::move(rows)))
{
    setWindowTitle(QStringLiteral("Supplier prices"));
    // The names are read once, so a supplier renamed while the sheet is open keeps its old name
    // here.
    for (const Supplier& supplier : container_.read(suppliersProvider))
        supplierNames_.insert(supplier.id, supplier.name);

    auto* layout = new QVBoxLayout(this);
    auto* handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);

    auto* headingRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("storefront"), 20, palette().color(QPalette::Text),
        devicePixelRatioF()));
    headingRow->addWidget(icon);
    auto* heading = ui::plainLabel({}, this);
    heading->setObjectName(QStringLiteral("sheetHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // A tiny minimum width lets the layout squeeze the heading instead of a long label widening
    // the dialog. The text is cut at 480 pixels, and the tooltip holds it in full.
    heading->setMinimumWidth(1);
    heading->setText(QFontMetrics(bold).elidedText(variant_.label, Qt::ElideRight, 480));
    heading->setToolTip(ui::plainToolTip(variant_.label));
    headingRow->addWidget(heading, 1);
    layout->addLayout(headingRow);

    // A variant without a known cost gets neither this line nor the comparisons in the entries.
    if (variant_.cost) {
        costLine_ = ui::plainLabel(
            QStringLiteral("Current cost: ") + money2(*variant_.cost) + QStringLiteral(" per bottle"), this);
        layout->addWidget(costLine_);
    }
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    // Entries must be built in the order of offers_, because offerEntry() appends its widgets to
    // the lists that are later read by the same index.
    for (int i = 0; i < offers_.size(); ++i)
        listLayout->addWidget(offerEntry(i));
    listLayout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    error_ = ui::plainLabel({}, this);
    error_->setStyleSheet(colourStyle(statusForeground(StatusTheme{}, StatusTone::bad)));
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);

    // Sizes follow the screen of the parent, or the primary screen without one, with 800 as the
    // height if neither is there. A usable height of 1000 gives a minimum of 350, a maximum of 900
    // and an opening height of 550.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 800;
    setMinimumHeight(height * 35 / 100);
    setMaximumHeight(height * 90 / 100);
    resize(560, height * 55 / 100);
}

// An id with no known supplier is shown as it stands, so the entry is never left without a name.
QString SupplierPriceSheet::supplierName(const QString& supplierId) const
{
    return supplierNames_.value(supplierId, supplierId);
}

// Builds the entry for one offer and appends exactly one item each to comparisons_, progress_ and
// buttons_. A path that skipped one of them would shift the later offers onto the wrong widgets.
QWidget* SupplierPriceSheet::offerEntry(int index)
{
    const SupplierOffer& offer = offers_.at(index);
    const StatusTheme theme;
    auto* entry = new QFrame(this);
    entry->setObjectName(QStringLiteral("offerEntry"));
    if (offer.best) {
        entry->setStyleSheet(QStringLiteral("QFrame#offerEntry { background: %1; }")
                                 .arg(statusTint(theme, StatusTone::good).name()));
    }
    auto* row = new QHBoxLayout(entry);

    // The label is made for every offer, empty when it is not the best, so that its fixed width
    // keeps the names aligned.
    auto* star = new QLabel(offer.best ? QStringLiteral("\u2605") : QString(), entry);
    star->setObjectName(QStringLiteral("bestStar"));
    star->setFixedWidth(20);
    star->setStyleSheet(colourStyle(statusForeground(theme, StatusTone::good)));
    row->addWidget(star);

    auto* names = new QVBoxLayout;
    auto* supplier = ui::plainLabel(supplierName(offer.row.supplierId), entry);
    QFont bold = supplier->font();
    bold.setBold(true);
    supplier->setFont(bold);
    names->addWidget(supplier);
    names->addWidget(ui::plainLabel(offer.row.supplierName, entry));
    if (offer.row.supplierCode) {
        auto* code = ui::plainLabel(QStringLiteral("Code: ") + *offer.row.supplierCode, entry);
        code->setStyleSheet(QStringLiteral("color: grey;"));
        names->addWidget(code);
    }
    row->addLayout(names, 1);

    auto* prices = new QVBoxLayout;
    auto* bottle = ui::plainLabel(money2(offer.bottlePrice) + QStringLiteral("/btl"), entry);
    bottle->setObjectName(QStringLiteral("bottlePrice"));
    bottle->setFont(bold);
    bottle->setAlignment(Qt::AlignRight);
    if (offer.best)
        bottle->setStyleSheet(colourStyle(statusForeground(theme, StatusTone::good)));
    prices->addWidget(bottle);
    // The row's own price is shown with the pack size, so a pack of 6 reads "/cs6" after the
    // amount; without a pack size only the bottle price appears.
    if (offer.row.packSize) {
        auto* cs = ui::plainLabel(
            money2(offer.row.price) + QStringLiteral("/cs") + QString::number(*offer.row.packSize), entry);
        cs->setObjectName(QStringLiteral("casePrice"));
        cs->setStyleSheet(QStringLiteral("color: grey;"));
        cs->setAlignment(Qt::AlignRight);
        prices->addWidget(cs);
    }
    QLabel* comparison = nullptr;
    if (variant_.cost) {
        const CostComparison compared = compareWithCost(offer.bottlePrice, *variant_.cost);
        comparison = ui::plainLabel(compared.text, entry);
        comparison->setStyleSheet(colourStyle(statusForeground(theme, toneOf(compared.direction))));
        comparison->setAlignment(Qt::AlignRight);
        prices->addWidget(comparison);
    }
    // Null is appended too when there is no cost to compare with, which keeps this list in step
    // with offers_.
    comparisons_.append(comparison);
    row->addLayout(prices);

    auto* progress = new QProgressBar(entry);
    // A range of 0 to 0 makes Qt show a busy indicator, as the write reports no progress.
    progress->setRange(0, 0);
    progress->setFixedWidth(24);
    progress->setTextVisible(false);
    progress->hide();
    row->addWidget(progress);
    progress_.append(progress);
    auto* button = new QPushButton(QStringLiteral("Set as cost"), entry);
    row->addWidget(button);
    buttons_.append(button);
    connect(button, &QPushButton::clicked, this,
        [this, index] { platform::startDetached(setCost(index), QStringLiteral("Supplier price sheet")); });
    return entry;
}

// Marks the row being written, or none when given nullopt. The matching entry swaps its button for
// the busy bar, and the other buttons stay visible but disabled until the write ends.
void SupplierPriceSheet::setWriting(std::optional<QString> rowId)
{
    writing_ = std::move(rowId);
    for (int i = 0; i < offers_.size(); ++i) {
        const bool thisOne = writing_ && *writing_ == offers_.at(i).row.id;
        progress_.at(i)->setVisible(thisOne);
        buttons_.at(i)->setVisible(!thisOne);
        buttons_.at(i)->setEnabled(!writing_);
    }
}

// Ignores the call while a write is running or when the index is out of range. The price is
// rounded to four decimals before it is sent, so 4.285714 becomes 4.2857. Failures leave the sheet
// open with the error shown; only success closes it.
QCoro::Task<> SupplierPriceSheet::setCost(int offer)
{
    if (writing_ || offer < 0 || offer >= offers_.size())
        co_return;
    // A copy, so the coroutine has its own offer to use after the write.
    const SupplierOffer chosen = offers_.at(offer);
    error_->hide();
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container_.read(shopifyCatalogueApiProvider);
    if (!catalogue) {
        error_->setText(PriceLabelsNotifier::kNotConnectedMessage);
        error_->show();
        co_return;
    }
    if (variant_.inventoryItemId.isEmpty()) {
        error_->setText(kFailedPrefix + kNoInventoryItemMessage);
        error_->show();
        co_return;
    }
    // Four decimals are what the store keeps; the device's catalogue holds the same.
    const double cost = double(std::llround(chosen.bottlePrice * 10000)) / 10000;
    QPointer<SupplierPriceSheet> self(this);
    // These locals let the product list be patched even if the sheet is destroyed during the
    // write, when its members can no longer be read.
    state::ProviderContainer& container = container_;
    const QString variantId = variant_.variantId;
    // Set before the first suspension, so a second click made during the write finds writing_
    // filled and returns.
    setWriting(chosen.row.id);
    std::optional<QString> failure;
    try {
        // The store comes first: if it throws, the patch is skipped and the local products keep
        // their old cost.
        co_await catalogue->updateInventoryItemCost(variant_.inventoryItemId, cost);
        container.notifier(productsProvider).patchVariantCosts(QMap<QString, double>{{variantId, cost}});
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The sheet went away during the write, so no member may be touched from here on; the outcome
    // is then not shown.
    if (!self)
        co_return;
    // Brings the buttons back before any error is shown, so the user can try again.
    setWriting(std::nullopt);
    if (failure) {
        error_->setText(kFailedPrefix + *failure);
        error_->show();
        co_return;
    }
    // The message goes on the parent where there is one, because this dialog is about to close.
    QWidget* context = parentWidget() ? parentWidget() : this;
    ui::showTransientMessage(context,
        QStringLiteral("Cost set to ") + money2(chosen.bottlePrice) + QStringLiteral(" from ")
            + supplierName(chosen.row.supplierId),
        ui::MessageTone::Success);
    accept();
}

// Returns without showing anything when the product is null, the variant is not in it, or no
// active catalogue row is linked to the variant. The product and id are taken by value, so they
// last as long as the coroutine, and the iterator into the product's variants stays usable.
QCoro::Task<> SupplierPriceSheet::open(
    state::ProviderContainer& container, ProductRecord product, QString variantId, QWidget* parent)
{
    if (!product)
        co_return;
    const auto variant = std::find_if(product->variants.cbegin(), product->variants.cend(),
        [&variantId](const ProductVariant& v) { return v.id == variantId; });
    if (variant == product->variants.cend())
        co_return;
    QList<SupplierProduct> rows;
    for (const SupplierProduct& row : container.read(activeSupplierCatalogueProvider)) {
        if (row.shopifyVariantId == variantId)
            rows.append(row);
    }
    if (rows.isEmpty())
        co_return;
    co_await ui::awaitDialog(
        new SupplierPriceSheet(container, PriceSheetVariant::of(*product, *variant), std::move(rows), parent));
}

} // namespace ravelin::suppliers
