#include "screens/suppliers/add_shop_products_sheet.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/suppliers/variant_row_look.h"
#include "state/provider_container.h"
#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace ravelin::suppliers {

namespace {

const QString kSeparator = QStringLiteral("  ·  ");

QString detailOf(const ProductVariant& variant)
{
    QStringList parts;
    if (variant.title != ProductVariant::kDefaultTitle)
        parts.append(variant.title);
    if (variant.sku && !variant.sku->isEmpty())
        parts.append(QStringLiteral("SKU: ") + *variant.sku);
    parts.append(QStringLiteral("£") + variant.price);
    if (variant.unitCost)
        parts.append(QStringLiteral("cost £") + QString::number(*variant.unitCost, 'f', 2));
    return parts.join(kSeparator);
}

// The tick box, the product title in bold over the detail line in small grey text (the
// text's own colour unless the variant is in the catalogue already), and "Added" at the
// end for those; all drawn as plain text. A click anywhere on a row that can change
// ticks or unticks it.
class PickDelegate : public QStyledItemDelegate, private VariantRowLook {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
        const QRect inner = item.rect.adjusted(check.right() - item.rect.left() + kPadX, kPadY, -kPadX, -kPadY);
        const bool present = index.data(ShopVariantPicksModel::PresentRole).toBool();
        const bool selected = item.state & QStyle::State_Selected;
        const QFont title = titleFont(item.font);
        const QFont detail = detailFont(item.font);
        const QFontMetrics titleMetrics(title);
        const QFontMetrics detailMetrics(detail);
        painter->save();
        int textWidth = inner.width();
        if (present) {
            const QString added = QStringLiteral("Added");
            painter->setFont(item.font);
            painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
            painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, added);
            textWidth -= QFontMetrics(item.font).horizontalAdvance(added) + kPadX;
        }
        painter->setFont(title);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(inner.left(), inner.top(), textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        painter->setFont(detail);
        painter->setPen(item.palette.color(
            selected ? QPalette::HighlightedText : (present ? QPalette::PlaceholderText : QPalette::Text)));
        painter->drawText(QRect(inner.left(), inner.top() + titleMetrics.height(), textWidth, detailMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            detailMetrics.elidedText(
                index.data(ShopVariantPicksModel::DetailRole).toString(), Qt::ElideRight, textWidth));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return rowSize(option.font, option.rect.width());
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        const bool mouse = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick;
        if (!mouse || !(index.flags() & Qt::ItemIsUserCheckable))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
    }
};

} // namespace

ShopVariantPicksModel::ShopVariantPicksModel(QSet<QString> present, QObject* parent)
    : QAbstractListModel(parent), present_(std::move(present))
{
}

void ShopVariantPicksModel::setIndex(SharedShopVariantIndex index, const QString& query)
{
    beginResetModel();
    index_ = std::move(index);
    shown_ = index_ ? index_->filter(query) : QList<qsizetype>();
    endResetModel();
}

void ShopVariantPicksModel::setQuery(const QString& query)
{
    beginResetModel();
    shown_ = index_ ? index_->filter(query) : QList<qsizetype>();
    endResetModel();
}

QList<ShopVariantPick> ShopVariantPicksModel::picks() const
{
    if (!index_ || selection_.isEmpty())
        return {};
    // One pass over the variants, each pick put in its place in the order of ticking.
    QHash<QString, qsizetype> order;
    order.reserve(selection_.size());
    for (qsizetype at = 0; at < selection_.size(); ++at)
        order.insert(selection_[at], at);
    QList<std::optional<ShopVariantPick>> placed(selection_.size());
    for (const SearchEntry& entry : index_->entries()) {
        const auto found = order.constFind(entry.variant().id);
        if (found != order.cend())
            placed[*found] = ShopVariantPick{entry.product, entry.variant()};
    }
    QList<ShopVariantPick> out;
    out.reserve(placed.size());
    for (const std::optional<ShopVariantPick>& pick : placed) {
        if (pick)
            out.append(*pick);
    }
    return out;
}

const SearchEntry& ShopVariantPicksModel::entryAt(int row) const { return index_->entries().at(shown_.at(row)); }

int ShopVariantPicksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant ShopVariantPicksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const SearchEntry& entry = entryAt(index.row());
    const ProductVariant& variant = entry.variant();
    const bool present = present_.contains(variant.id);
    switch (role) {
    case Qt::DisplayRole:
        return entry.product->title;
    case DetailRole:
        return present ? QStringLiteral("Already in catalogue") : detailOf(variant);
    case PresentRole:
        return present;
    case Qt::CheckStateRole:
        return present || selection_.contains(variant.id) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ShopVariantPicksModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const QString& id = entryAt(index.row()).variant().id;
    const bool tick = value.toInt() == Qt::Checked;
    if (tick == selection_.contains(id))
        return true;
    if (tick)
        selection_.append(id);
    else
        selection_.removeOne(id);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit selectionChanged();
    return true;
}

Qt::ItemFlags ShopVariantPicksModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= shown_.size())
        return Qt::NoItemFlags;
    if (present_.contains(entryAt(index.row()).variant().id))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

AddShopProductsSheet::AddShopProductsSheet(Config config, QWidget* parent)
    : QDialog(parent), config_(std::move(config))
{
    const QString title = QStringLiteral("Add shop products to catalogue");
    setObjectName(QStringLiteral("addShopProductsSheet"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    header->addWidget(ui::boldPlainLabel(title, this), 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::WindowText), 20));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    header->addWidget(close);
    column->addLayout(header);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search shop products by name, SKU or barcode…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);

    model_ = new ShopVariantPicksModel(config_.variantIdsPresent, this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setItemDelegate(new PickDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(list_, 1);
    empty_ = ui::plainLabel(QStringLiteral("Loading shop products…"), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);

    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("addShopProductsError"));
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    column->addWidget(error_);

    auto* footer = new QHBoxLayout;
    selected_ = ui::plainLabel(QString(), this);
    footer->addWidget(selected_, 1);
    add_ = new QPushButton(this);
    add_->setAutoDefault(false);
    footer->addWidget(add_);
    column->addLayout(footer);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setQuery(text);
        redrawFooter();
    });
    connect(model_, &ShopVariantPicksModel::selectionChanged, this, &AddShopProductsSheet::redrawFooter);
    connect(add_, &QPushButton::clicked, this,
        [this] { platform::startDetached(addSelected(), QStringLiteral("supplier_catalogue add")); });

    const QWidget* host = parent ? parent->window() : nullptr;
    const QSize area = host ? host->size() : screen()->availableSize();
    resize(std::min(area.width(), 720), area.height() * 85 / 100);

    redrawFooter();
    search_->setFocus();
    loadShopVariantIndex(this, config_.products, ShopVariantSearchIndex::Order::byTitle, [this](SharedShopVariantIndex index) {
        model_->setIndex(std::move(index), search_->text());
        empty_->setText(QStringLiteral("No matching products."));
        redrawFooter();
        emit searchReady();
    });
}

QCoro::Task<int> AddShopProductsSheet::open(state::ProviderContainer& container, QString supplierId, QWidget* parent)
{
    QSet<QString> present;
    for (const SupplierProduct& row : container.read(activeSupplierCatalogueProvider)) {
        if (row.supplierId == supplierId && row.shopifyVariantId)
            present.insert(*row.shopifyVariantId);
    }
    const auto added = std::make_shared<int>(0);
    Config config{
        .products = container.read(allProductsCachedProvider).valueOr({}),
        .variantIdsPresent = std::move(present),
        .onAdd =
            [&container, supplierId, added](QList<ShopVariantPick> picks) {
                QList<SupplierProduct> rows;
                rows.reserve(picks.size());
                for (const ShopVariantPick& pick : picks)
                    rows.append(SupplierProduct::fromShopVariant(supplierId, *pick.product, pick.variant));
                *added = int(rows.size());
                return container.notifier(supplierCatalogueProvider).addProducts(std::move(rows));
            },
    };
    const int result = co_await ui::awaitDialog(new AddShopProductsSheet(std::move(config), parent));
    co_return result == QDialog::Accepted ? *added : 0;
}

QString AddShopProductsSheet::addedMessage(int count)
{
    return QStringLiteral("Added %1 product%2 to the catalogue.").arg(count).arg(count == 1 ? "" : "s");
}

void AddShopProductsSheet::redrawFooter()
{
    const qsizetype count = model_->selection().size();
    selected_->setText(QString::number(count) + QStringLiteral(" selected"));
    add_->setText(QStringLiteral("Add ") + QString::number(count));
    add_->setEnabled(!busy_ && count > 0);
    const bool none = model_->rowCount() == 0;
    list_->setVisible(!none);
    empty_->setVisible(none);
}

void AddShopProductsSheet::setBusy(bool busy)
{
    busy_ = busy;
    list_->setEnabled(!busy);
    search_->setEnabled(!busy);
    redrawFooter();
}

QCoro::Task<> AddShopProductsSheet::addSelected()
{
    const QList<ShopVariantPick> picks = model_->picks();
    if (busy_ || picks.isEmpty() || !config_.onAdd)
        co_return;
    QPointer self(this);
    error_->hide();
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await config_.onAdd(picks);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure) {
        error_->setText(QStringLiteral("Could not add the products: ") + *failure);
        error_->show();
        co_return;
    }
    accept();
}

} // namespace ravelin::suppliers
