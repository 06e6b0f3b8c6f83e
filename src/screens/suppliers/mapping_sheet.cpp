#include "screens/suppliers/mapping_sheet.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "screens/suppliers/confidence_chip.h"
#include "screens/suppliers/info_panel.h"
#include "screens/suppliers/variant_row_look.h"
#include "state/provider_container.h"
#include "utils/suppliers/catalogue_mapping.h"
#include "widgets/await_dialog.h"
#include "widgets/confirm_action.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <optional>

namespace ravelin::suppliers {

namespace {

const QString kSeparator = QStringLiteral("  ·  ");

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The product title in bold over the detail line in small grey text, and the
// confidence chip at the right end; all drawn as plain text.
class MatchDelegate : public QStyledItemDelegate, private VariantRowLook {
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

        const QRect inner = item.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
        const auto confidence = MatchConfidence(index.data(MappingMatchesModel::ConfidenceRole).toInt());
        painter->save();
        painter->setFont(item.font);
        paintConfidenceChip(painter, inner, confidence, item.palette);
        const int textWidth = inner.width() - confidenceChipSize(confidence, item.font).width() - kPadX;
        const QFont title = titleFont(item.font);
        const QFont detail = detailFont(item.font);
        const QFontMetrics titleMetrics(title);
        const QFontMetrics detailMetrics(detail);
        const bool selected = item.state & QStyle::State_Selected;
        painter->setFont(title);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(inner.left(), inner.top(), textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(index.data(MappingMatchesModel::TitleRole).toString(), Qt::ElideRight, textWidth));
        painter->setFont(detail);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(
            QRect(inner.left(), inner.top() + titleMetrics.height(), textWidth, detailMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            detailMetrics.elidedText(index.data(MappingMatchesModel::DetailRole).toString(), Qt::ElideRight, textWidth));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return rowSize(option.font, option.rect.width());
    }
};

QCommandLinkButton* actionTile(const QString& text, const QString& description, StatusTone tone, QWidget* parent)
{
    auto* button = new QCommandLinkButton(text, description, parent);
    const QColor colour = statusForeground(design::statusThemeOf(button->palette()), tone);
    button->setStyleSheet(QStringLiteral("QCommandLinkButton { color: %1; }").arg(colour.name()));
    button->setAutoDefault(false);
    return button;
}

// Maps the row to the match unless the supplier's other row that holds the variant is
// kept on "Cancel"; the store's write is awaited so that its failure shows on the sheet.
QCoro::Task<bool> mapRow(
    state::ProviderContainer& container, QString rowId, QString supplierId, ProductMatch match, QPointer<QWidget> sheet)
{
    const std::optional<SupplierProduct> duplicate
        = existingMappingFor(container.read(supplierCatalogueProvider), supplierId, match.variant.id, rowId);
    if (duplicate) {
        const bool mapAnyway = co_await confirmDuplicateMapping(sheet, *duplicate, match.product->title);
        if (!mapAnyway || !sheet)
            co_return false;
    }
    QCoro::Task<> saving
        = container.notifier(supplierCatalogueProvider).saveMapping(rowId, match.product->id, match.variant.id);
    container.notifier(supplierSuggestionsProvider(supplierId)).confirmMapping(rowId);
    co_await std::move(saving);
    co_return true;
}

} // namespace

void MappingMatchesModel::setMatches(QList<ProductMatch> matches)
{
    beginResetModel();
    matches_ = std::move(matches);
    endResetModel();
}

int MappingMatchesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(matches_.size());
}

QVariant MappingMatchesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= matches_.size())
        return {};
    const ProductMatch& match = matches_[index.row()];
    const auto detail = [&match] {
        QStringList parts;
        if (match.variant.title != ProductVariant::kDefaultTitle)
            parts.append(match.variant.title);
        if (hasText(match.variant.sku))
            parts.append(QStringLiteral("SKU: ") + *match.variant.sku);
        parts.append(match.reason);
        return parts.join(kSeparator);
    };
    switch (role) {
    case Qt::DisplayRole:
        return match.product->title + u'\n' + detail();
    case TitleRole:
        return match.product->title;
    case DetailRole:
        return detail();
    case ConfidenceRole:
        return int(match.confidence);
    case Qt::ToolTipRole:
        return confidenceLabel(match.confidence);
    default:
        return {};
    }
}

MappingSheet::MappingSheet(Config config, QWidget* parent)
    : QDialog(parent), config_(std::move(config)), row_(config_.row)
{
    setObjectName(QStringLiteral("mappingSheet"));
    setWindowTitle(row_.supplierName);
    auto* column = new QVBoxLayout(this);
    auto* handle = new QLabel(this);
    handle->setPixmap(ui::materialPixmap(
        QStringLiteral("drag_handle"), 24, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto* panels = new QHBoxLayout;
    supplierPanel_ = new InfoPanel(this);
    supplierPanel_->setObjectName(QStringLiteral("supplierProductPanel"));
    mappingPanel_ = new InfoPanel(this);
    mappingPanel_->setObjectName(QStringLiteral("shopifyMappingPanel"));
    panels->addWidget(supplierPanel_, 1);
    panels->addWidget(mappingPanel_, 1);
    column->addLayout(panels);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search Shopify products…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);

    model_ = new MappingMatchesModel(this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setItemDelegate(new MatchDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(list_, 1);

    clearMapping_ = actionTile(QStringLiteral("Clear mapping"), QString(), StatusTone::bad, this);
    notStocked_ = actionTile(QStringLiteral("Mark as not stocked"), QStringLiteral("Hides this product from the unmapped list"),
        StatusTone::warning, this);
    needingMapping_ = actionTile(QStringLiteral("Mark as needing mapping"),
        QStringLiteral("Returns this product to the unmapped list"), StatusTone::info, this);
    column->addWidget(clearMapping_);
    column->addWidget(notStocked_);
    column->addWidget(needingMapping_);

    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("mappingError"));
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    column->addWidget(error_);

    connect(search_, &QLineEdit::textChanged, this, &MappingSheet::search);
    const auto chosen = [this](const QModelIndex& index) {
        platform::startDetached(choose(index.row()), QStringLiteral("supplier_catalogue mapping"));
    };
    connect(list_, &QListView::clicked, this, chosen);
    connect(list_, &QListView::activated, this, chosen);
    connect(clearMapping_, &QPushButton::clicked, this, [this] { runAction(config_.onClearMapping); });
    connect(notStocked_, &QPushButton::clicked, this, [this] { runAction(config_.onMarkNotStocked); });
    connect(needingMapping_, &QPushButton::clicked, this, [this] { runAction(config_.onMarkNeedingMapping); });

    // Opens at 65 % of the window's height and may be drawn out to 90 %.
    const QWidget* host = parent ? parent->window() : nullptr;
    const QSize area = host ? host->size() : screen()->availableSize();
    setMaximumHeight(area.height() * 9 / 10);
    resize(std::min(area.width(), 720), area.height() * 65 / 100);

    redrawPanels();
    redrawActions();
    showMatches();
    search_->setFocus();
    loadShopVariantIndex(this, config_.products, ShopVariantSearchIndex::Order::catalogue, [this](SharedShopVariantIndex index) {
        index_ = std::move(index);
        search(search_->text());
        emit searchReady();
    });
}

QCoro::Task<> MappingSheet::open(state::ProviderContainer& container, SupplierProduct row, QWidget* parent)
{
    const Catalogue products = container.read(allProductsCachedProvider).valueOr({});
    const std::shared_ptr<const ParsedShopifyVariants> parsed
        = container.read(parsedShopifyVariantsProvider).valueOr(nullptr);
    const MappingConfig vocabulary = container.read(mappingConfigProvider);
    QList<ProductMatch> suggestions;
    if (parsed) {
        const QSet<QString> taken = variantIdsTakenBesides(container.read(supplierCatalogueProvider), row);
        suggestions = suggestMatchesParsed(row, *parsed, vocabulary, taken);
    }

    const QString id = row.id;
    const QString supplierId = row.supplierId;
    Config config{
        .row = row,
        .suggestions = std::move(suggestions),
        .onSelect =
            [&container, id, supplierId](ProductMatch match, QWidget* sheet) {
                return mapRow(container, id, supplierId, std::move(match), sheet);
            },
        .onClearMapping = [&container, id] { container.notifier(supplierCatalogueProvider).clearMapping(id); },
        .onMarkNotStocked =
            [&container, id, supplierId] {
                container.notifier(supplierCatalogueProvider).markNotStocked(id);
                container.notifier(supplierSuggestionsProvider(supplierId)).confirmMapping(id);
            },
        .onMarkNeedingMapping = [&container, id] { container.notifier(supplierCatalogueProvider).clearNotStocked(id); },
        .products = products,
    };
    auto* sheet = new MappingSheet(std::move(config), parent);
    ui::follow(
        sheet, container, supplierCatalogueProvider,
        [sheet, id](const QList<SupplierProduct>& rows) {
            for (const SupplierProduct& held : rows) {
                if (held.id == id) {
                    if (held != sheet->row())
                        sheet->setRow(held);
                    return;
                }
            }
        },
        ui::Now::No);
    co_await ui::awaitDialog(sheet);
}

void MappingSheet::setRow(SupplierProduct row)
{
    row_ = std::move(row);
    redrawPanels();
    redrawActions();
}

void MappingSheet::search(const QString& text)
{
    results_ = index_ ? index_->search(text) : QList<ProductMatch>();
    showMatches();
}

void MappingSheet::showMatches() { model_->setMatches(results_.isEmpty() ? config_.suggestions : results_); }

void MappingSheet::redrawPanels()
{
    const QPalette& colours = palette();
    QColor primaryContainer = colours.color(QPalette::Highlight);
    primaryContainer.setAlphaF(0.12);
    supplierPanel_->reset(QStringLiteral("Supplier product"), primaryContainer);
    supplierPanel_->addRow(QStringLiteral("label"), row_.supplierName, {.bold = true, .selectable = true});
    if (hasText(row_.supplierCode))
        supplierPanel_->addRow(QStringLiteral("code"), *row_.supplierCode, {.selectable = true});
    supplierPanel_->addRow(QStringLiteral("attach_money"), supplierPriceLine(row_));
    if (hasText(row_.unitSize))
        supplierPanel_->addRow(QStringLiteral("straighten"), *row_.unitSize);

    const std::optional<MappedShopVariant> mapped = mappedShopVariantOf(row_, config_.products);
    if (!mapped) {
        QColor error = design::errorColour(colours);
        QColor errorContainer = error;
        errorContainer.setAlphaF(0.3 * 0.35);
        error.setAlphaF(0.3);
        mappingPanel_->reset(QStringLiteral("Not mapped"), errorContainer, error);
        mappingPanel_->addRow(QStringLiteral("link_off"), QStringLiteral("Select a Shopify product below"), {.muted = true});
        return;
    }
    QColor green = statusBase(design::statusThemeOf(colours), StatusTone::good);
    QColor fill = green;
    fill.setAlphaF(0.12);
    green.setAlphaF(0.4);
    mappingPanel_->reset(QStringLiteral("Mapped to Shopify"), fill, green);
    mappingPanel_->addRow(QStringLiteral("storefront"), mapped->product->title, {.bold = true, .selectable = true});
    if (!mapped->variantIndex)
        return;
    const ProductVariant& variant = mapped->product->variants.at(*mapped->variantIndex);
    if (variant.title != ProductVariant::kDefaultTitle)
        mappingPanel_->addRow(QStringLiteral("tune"), variant.title);
    if (hasText(variant.sku))
        mappingPanel_->addRow(QStringLiteral("code"), *variant.sku, {.selectable = true});
    mappingPanel_->addRow(QStringLiteral("sell"), QStringLiteral("£") + variant.price);
}

void MappingSheet::redrawActions()
{
    const bool hasProduct = row_.shopifyProductId.has_value();
    clearMapping_->setVisible(config_.onClearMapping && hasProduct);
    notStocked_->setVisible(config_.onMarkNotStocked && !hasProduct && !row_.notStocked);
    needingMapping_->setVisible(config_.onMarkNeedingMapping && row_.notStocked);
}

void MappingSheet::setBusy(bool busy)
{
    busy_ = busy;
    list_->setEnabled(!busy);
    for (QCommandLinkButton* button : {clearMapping_, notStocked_, needingMapping_})
        button->setEnabled(!busy);
}

void MappingSheet::showFailure(const QString& message)
{
    error_->setText(QStringLiteral("Could not save the mapping: ") + message);
    error_->show();
}

void MappingSheet::runAction(const Action& action)
{
    if (busy_ || !action)
        return;
    error_->hide();
    try {
        action();
    } catch (...) {
        showFailure(errorMessage(std::current_exception()));
        return;
    }
    accept();
}

QCoro::Task<> MappingSheet::choose(int row)
{
    if (busy_ || !config_.onSelect || row < 0 || row >= model_->rowCount())
        co_return;
    const ProductMatch match = model_->matches().at(row);
    QPointer self(this);
    error_->hide();
    setBusy(true);
    bool mapped = false;
    std::optional<QString> failure;
    try {
        mapped = co_await config_.onSelect(match, this);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure)
        showFailure(*failure);
    else if (mapped)
        accept();
}

QCoro::Task<bool> confirmDuplicateMapping(QWidget* parent, SupplierProduct duplicate, QString productTitle)
{
    QString question = u'"' + productTitle + QStringLiteral("\" is already mapped to ") + duplicate.supplierName;
    if (hasText(duplicate.supplierCode))
        question += QStringLiteral(" (code ") + *duplicate.supplierCode + u')';
    question += QStringLiteral(".\n\nMapping both to the same product is only right if they are genuinely the same "
                               "bottle — a normal and a promotional SKU, for example. Otherwise cancel and pick a "
                               "different product.");
    co_return co_await ui::askToConfirm(parent, QStringLiteral("Already mapped"), question, QStringLiteral("Map anyway"));
}

} // namespace ravelin::suppliers
