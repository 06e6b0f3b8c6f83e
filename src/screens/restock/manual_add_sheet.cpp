/*
 * Searches a catalogue held by the model and hands the chosen variants to a callback. Each search
 * yields places, pairs of product and variant positions in that catalogue, and rows read their
 * text and icons through them. Typing resets the model and then refreshes the empty text; choosing
 * a row runs the callback and then records the variant's id, which turns its sign into a tick.
 */
#include "screens/restock/manual_add_sheet.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "utils/export_service/document_formats.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::restock {

namespace {

// Draws each row's sign at its right end, where the add button sits.
class SignAtRightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call must come first: it fills the option from the index and may set the decoration
    // size from the icon, which would overwrite these values.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
        option->decorationSize = QSize(24, 24);
    }
};

} // namespace

// The model keeps its own Catalogue and does not change it after construction, so the positions in
// places_ stay valid for as long as the model lives.
ManualAddModel::ManualAddModel(Catalogue products, std::optional<QString> storageId, std::optional<QString> shopId,
    QSet<QString> listed, QObject* parent)
    : QAbstractListModel(parent)
    , products_(std::move(products))
    , storageId_(std::move(storageId))
    , shopId_(std::move(shopId))
    , listed_(std::move(listed))
{
    // Fills the first rows with whatever the matcher gives for an empty search.
    places_ = manualAddMatches(products_, storageId_, QString());
}

// Only the places are replaced. Ticks are kept by variant id in listed_, so a variant added under
// one search still shows its tick when another search finds it.
void ManualAddModel::setSearch(const QString& search)
{
    beginResetModel();
    places_ = manualAddMatches(products_, storageId_, search);
    endResetModel();
}

// The row is not checked here, so callers must make sure it lies within places_ first.
const ProductVariant& ManualAddModel::variantAt(int row) const
{
    const CataloguePlace& place = places_[row];
    return products_[place.product]->variants[place.variant];
}

// A row out of range counts as not listed, and the range test runs before variantAt reads the
// place.
bool ManualAddModel::isListed(int row) const
{
    return row >= 0 && row < places_.size() && listed_.contains(variantAt(row).id);
}

// Adding an id twice has no effect on the set. The signal names no roles, so the icon, the tooltip
// and ListedRole are all refreshed for the row.
void ManualAddModel::markAdded(int row)
{
    if (row < 0 || row >= places_.size())
        return;
    listed_.insert(variantAt(row).id);
    emit dataChanged(index(row), index(row));
}

int ManualAddModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(places_.size()); }

QVariant ManualAddModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= places_.size())
        return {};
    const ShopifyProduct& product = *products_[places_[index.row()].product];
    const ProductVariant& variant = variantAt(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // A missing SKU and an empty one both show as N/A. A location that was not given shows a
        // stock of 0 rather than being left out of the line.
        const QString sku = variant.sku && !variant.sku->isEmpty() ? *variant.sku : QStringLiteral("N/A");
        const qint64 storage = storageId_ ? variant.availableAt(*storageId_) : 0;
        const qint64 shop = shopId_ ? variant.availableAt(*shopId_) : 0;
        return itemLabel(product.title, variant.title) + QLatin1Char('\n')
            + QStringLiteral("SKU: %1 · Storage: %2 · Shop: %3").arg(sku).arg(storage).arg(shop);
    }
    case Qt::DecorationRole:
        return isListed(index.row())
            ? ui::materialIcon(QStringLiteral("check_circle"), statusBase({}, StatusTone::good), 24)
            : ui::materialIcon(QStringLiteral("add_circle_outline"), QColor(Qt::darkGray), 24);
    // The tooltip is offered only where a click would do something; a listed row returns an empty
    // variant and so shows none.
    case Qt::ToolTipRole:
        return isListed(index.row()) ? QVariant() : QVariant(QStringLiteral("Add"));
    case ListedRole:
        return isListed(index.row());
    default:
        return {};
    }
}

ManualAddSheet::ManualAddSheet(Catalogue products, std::optional<QString> storageId, std::optional<QString> shopId,
    QSet<QString> listedVariantIds, AddCallback onAdd, QWidget* parent)
    : QDialog(parent), onAdd_(std::move(onAdd))
{
    setWindowTitle(QStringLiteral("Add items manually"));
    model_ = new ManualAddModel(
        std::move(products), std::move(storageId), std::move(shopId), std::move(listedVariantIds), this);
    auto* column = new QVBoxLayout(this);
    auto* handle = new QLabel(this);
    handle->setPixmap(ui::materialPixmap(QStringLiteral("drag_handle"), 24, palette().color(QPalette::PlaceholderText),
        devicePixelRatioF()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(ui::dialogTitle(QStringLiteral("Add items manually"), this), 1);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText), 20));
    close->setToolTip(QStringLiteral("Close"));
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search products or SKU"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);

    results_ = new QListView(this);
    results_->setModel(model_);
    results_->setItemDelegate(new SignAtRightDelegate(results_));
    // The view measures one row and uses its size for the rest, which suits rows that share the
    // same two-line text and icon size.
    results_->setUniformItemSizes(true);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(results_, 1);
    empty_ = ui::plainLabel(QString(), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setSearch(text);
        showEmptyText();
    });
    // One gesture can raise both clicked and activated, for instance on a double click or where
    // the style activates on a single click. The listed test in add lets only the first of them
    // reach the callback.
    connect(results_, &QListView::clicked, this, [this](const QModelIndex& index) { add(index.row()); });
    connect(results_, &QListView::activated, this, [this](const QModelIndex& index) { add(index.row()); });
    showEmptyText();
    resize(560, 520);
    search_->setFocus();
}

// The callback runs before the tick is set, so if it throws, the row can still be added. The
// references passed to it point into the model's catalogue; a receiver that keeps the data longer
// than the sheet needs its own copy.
void ManualAddSheet::add(int row)
{
    if (row < 0 || row >= model_->rowCount() || model_->isListed(row))
        return;
    const CataloguePlace place = model_->placeAt(row);
    const ProductRecord& product = model_->products()[place.product];
    if (onAdd_)
        onAdd_(product, product->variants[place.variant]);
    model_->markAdded(row);
}

// Has to run after the model has taken the new search, since it goes by the row count. The list
// and the text swap places in the layout, so just one of them is visible.
void ManualAddSheet::showEmptyText()
{
    const bool none = model_->rowCount() == 0;
    empty_->setText(search_->text().isEmpty() ? QStringLiteral("Start typing to search") : QStringLiteral("No products found"));
    empty_->setVisible(none);
    results_->setVisible(!none);
}

} // namespace ravelin::restock
