/*
 * Shows the bar products as a searchable grid of tiles and puts one unit of the tapped product on
 * a tab. Changes to the products, the open tabs or the search text all lead to refresh, which
 * replaces the tiles and their counts together in the model; the delegate reads them back through
 * the model's roles and paints each tile by hand. A tap starts pick as a detached coroutine, which
 * finds the variant, adds it through the tabs notifier and returns to the tab's page. The tap sets
 * no count itself: the badges follow the open tabs.
 */
#include "screens/pos/bar_tab_product_picker.h"

#include "design/widgets/material_icon.h"
#include "navigation/router.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/remote_image_cache_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/bar/variant_chooser.h"
#include "services/bar/bar_tab_lines.h"
#include "services/product_thumbnails.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/dialog_wait.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kImageSize = 160;

// Prices arrive as text. One that is not a number, such as an empty one, counts as 0, while "4.50"
// gives 4.5.
double poundsOf(const QString& price)
{
    bool ok = false;
    const double pounds = price.toDouble(&ok);
    return ok ? pounds : 0;
}

// One tile: the picture (or a bar glass), the title on two lines at most, the price and
// the units on the tab as a badge, framed thicker in the primary colour when on the tab.
class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(ProductThumbnails* thumbnails, QObject* parent) : QStyledItemDelegate(parent), thumbnails_(thumbnails) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ProductRecord product = index.data(PickerTileModel::ProductRole).value<ProductRecord>();
        if (!product)
            return;
        const qint64 quantity = index.data(PickerTileModel::QuantityRole).toLongLong();
        const QPalette& palette = option.palette;
        const QColor primary = palette.color(QPalette::Highlight);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(option.rect).adjusted(1, 1, -1, -1);
        painter->setPen(QPen(quantity >= 1 ? primary : palette.color(QPalette::Mid), quantity >= 1 ? 2 : 1));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(card, 10, 10);

        const QFontMetrics metrics(option.font);
        // Two lines for the title and one for the price, plus 8 pixels for the gaps. With a line
        // spacing of 16 this is 56: the image ends 56 pixels above the tile's bottom edge, the
        // title box starts 4 below the image, and the price box ends 4 above the edge.
        const int textHeight = metrics.lineSpacing() * 3 + 8;
        const QRect image = option.rect.adjusted(6, 6, -6, -textHeight);
        QPainterPath rounded;
        rounded.addRoundedRect(image, 6, 6);
        painter->setClipPath(rounded);
        const QString url = index.data(PickerTileModel::ImageRole).toString();
        const QImage* picture = url.isEmpty() || !thumbnails_ ? nullptr : thumbnails_->image(url);
        if (picture && !picture->isNull()) {
            // Fills the frame and lets the clip cut off the overhang: a 400x200 picture in a
            // 100x100 frame becomes 200x100 and, being centred, loses 50 pixels on each side.
            const QSize fitted = picture->size().scaled(image.size(), Qt::KeepAspectRatioByExpanding);
            painter->drawImage(QRect(image.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), *picture);
        } else {
            painter->fillRect(image, palette.color(QPalette::AlternateBase));
            const QPixmap glass = ui::materialPixmap(QStringLiteral("local_bar"), 32, palette.color(QPalette::PlaceholderText));
            painter->drawPixmap(image.center() - QPoint(16, 16), glass);
        }
        // The clip has to end here, because the text lies outside the rounded image and the badge
        // reaches over its edge; both would be cut.
        painter->setClipping(false);

        QRect text(option.rect.left() + 8, image.bottom() + 4, option.rect.width() - 16, metrics.lineSpacing() * 2);
        QFont title = option.font;
        title.setWeight(QFont::DemiBold);
        title.setPointSizeF(title.pointSizeF() * 0.9);
        painter->setFont(title);
        painter->setPen(palette.color(QPalette::Text));
        // elidedText measures a single line, so the title is cut to roughly the width of two: for
        // a box 120 pixels wide, at 232. The 8 pixels held back leave a little room for what word
        // wrap wastes at the end of the first line.
        const QString elided = QFontMetrics(title).elidedText(product->title, Qt::ElideRight, text.width() * 2 - 8);
        painter->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, elided);
        painter->setFont(option.font);
        painter->setPen(primary);
        const QRect price(text.left(), text.bottom() + 2, text.width(), metrics.lineSpacing());
        QString priceText = index.data(PickerTileModel::PriceRole).toString();
        if (product->variants.size() > 1)
            priceText += QStringLiteral(" \u25BE");
        painter->drawText(price, Qt::AlignLeft | Qt::AlignVCenter, priceText);

        if (quantity >= 1) {
            const QString count = QString::number(quantity);
            // The badge is 22 high, so a short count sits in a circle. Text 24 pixels wide needs
            // 34, and the badge becomes a pill that grows to the left, its right edge staying in
            // place.
            const int side = std::max(22, metrics.horizontalAdvance(count) + 10);
            const QRect badge(option.rect.right() - side - 4, option.rect.top() + 4, side, 22);
            painter->setPen(Qt::NoPen);
            painter->setBrush(primary);
            painter->drawRoundedRect(badge, 11, 11);
            painter->setPen(palette.color(QPalette::HighlightedText));
            painter->drawText(badge, Qt::AlignCenter, count);
        }
        painter->restore();
    }

private:
    // Owned by the picker, not by this delegate. Should it be gone, paint falls back to the glass.
    QPointer<ProductThumbnails> thumbnails_;
};

} // namespace

// The two lists match row by row, so they are replaced together inside one reset; a view never
// reads new products against old counts.
void PickerTileModel::setTiles(Catalogue products, QList<qint64> quantities)
{
    beginResetModel();
    products_ = std::move(products);
    quantities_ = std::move(quantities);
    endResetModel();
}

int PickerTileModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(products_.size()); }

QVariant PickerTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= products_.size())
        return {};
    const ProductRecord& product = products_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return product->title;
    case ProductRole:
        return QVariant::fromValue(product);
    case QuantityRole:
        // value() gives 0 past the end of the list, so a row without a count reads as not on the
        // tab.
        return quantities_.value(index.row());
    case PriceRole:
        return priceText(*product);
    case ImageRole:
        return product->imageUrl.value_or(QString());
    default:
        return {};
    }
}

QString PickerTileModel::priceText(const ShopifyProduct& product)
{
    // first() must not be called on an empty list, hence the price of 0 for a product without
    // variants.
    const double pounds = product.variants.isEmpty() ? 0 : poundsOf(product.variants.first().price);
    const QString money = money::total(pence::fromPounds(pounds));
    return product.variants.size() > 1 ? QStringLiteral("from ") + money : money;
}

BarTabProductPicker::BarTabProductPicker(state::ProviderContainer& container, navigation::Router& router, QString localId,
    QString shellTabId, QWidget* parent)
    : QWidget(parent), container_(container), router_(&router), localId_(std::move(localId)), shellTabId_(std::move(shellTabId))
{
    setObjectName(QStringLiteral("barTabProductPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Add Item"), ui::PageHeader::Back::None, this);
    header->helpButton()->hide();
    column->addWidget(header);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search products\u2026"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 20),
        QLineEdit::LeadingPosition);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 4, 12, 4);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);

    body_ = new QStackedWidget(this);
    none_ = ui::plainLabel(QStringLiteral("No bar products found\nDownload products in the main app first"), body_);
    none_->setAlignment(Qt::AlignCenter);
    QPalette grey = none_->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    none_->setPalette(grey);
    body_->addWidget(none_);
    grid_ = new QListView(body_);
    grid_->setViewMode(QListView::IconMode);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    grid_->setUniformItemSizes(true);
    grid_->setSpacing(kGap / 2);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFrameShape(QFrame::NoFrame);
    model_ = new PickerTileModel(grid_);
    grid_->setModel(model_);
    thumbnails_ = new ProductThumbnails(container_.read(networkAccessProvider), container_.read(remoteImageCacheProvider),
        QSize(kImageSize, kImageSize), this);
    // A picture that arrives after its tile was painted shows only at the next paint. The whole
    // viewport is repainted, so nothing needs to record which tile the picture belongs to.
    connect(thumbnails_, &ProductThumbnails::settled, grid_->viewport(), qOverload<>(&QWidget::update));
    grid_->setItemDelegate(new TileDelegate(thumbnails_, grid_));
    // pick receives its own copy of the record, because a refresh may reset the model while it
    // waits.
    connect(grid_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const ProductRecord product = index.data(PickerTileModel::ProductRole).value<ProductRecord>();
        if (product)
            platform::startDetached(pick(product), QStringLiteral("bar-tab-picker"));
    });
    body_->addWidget(grid_);
    column->addWidget(body_, 1);

    // These connections come last because refresh uses the model, the stack and both of its pages.
    // It reads the two providers itself, so the values handed to the lambdas go unused.
    connect(search_, &QLineEdit::textChanged, this, &BarTabProductPicker::refresh);
    ui::follow(this, container_, barProductsProvider, [this](const auto&) { refresh(); });
    ui::follow(this, container_, barTabsProvider, [this](const auto&) { refresh(); }, ui::Now::No);
}

void BarTabProductPicker::refresh()
{
    // A provider without a value counts as empty: no products brings up the notice page, and no
    // tabs leaves each count at 0. The counts are appended in the order of this list, which the
    // model relies on.
    const Catalogue shown = matchingBarProducts(container_.read(barProductsProvider).valueOr({}), search_->text());
    std::optional<DraftOrder> tab;
    for (const DraftOrder& held : container_.read(barTabsProvider).valueOr({})) {
        if (held.localId == localId_) {
            tab = held;
            break;
        }
    }
    QList<qint64> quantities;
    for (const ProductRecord& product : shown)
        quantities.append(tab ? quantityOnTab(*tab, *product) : 0);
    model_->setTiles(shown, quantities);
    body_->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(none_) : grid_);
}

void BarTabProductPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTiles();
}

// Divides the viewport into kColumns cells, each a tile plus one gap. If there were 3 columns and
// a gap of 12, a viewport of 372 would leave 360, giving cells of 120 and tiles 108 wide. The
// floor of 40 keeps the size positive while the view is still very narrow, and the height follows
// from kTileAspect.
void BarTabProductPicker::fitTiles()
{
    const int room = grid_->viewport()->width() - kGap;
    const int width = std::max(40, room / kColumns - kGap);
    grid_->setGridSize(QSize(width + kGap, int(width / kTileAspect) + kGap));
    grid_->setIconSize(QSize(width, int(width / kTileAspect)));
    for (int row = 0; row < model_->rowCount(); ++row)
        grid_->update(model_->index(row));
}

QCoro::Task<> BarTabProductPicker::pick(ProductRecord product)
{
    const QPointer<BarTabProductPicker> self(this);
    QList<bar::VariantChoice> choices;
    // addItem needs an id, so variants without one are left out. With none left the tap does
    // nothing, with one it is added without asking, and with more the sheet opens.
    for (const ProductVariant& variant : product->variants) {
        if (!variant.id.isEmpty())
            choices.append({variant.id, variant.title, money::total(pence::fromPounds(poundsOf(variant.price)))});
    }
    if (choices.isEmpty())
        co_return;
    QString chosen = choices[0].id;
    if (choices.size() > 1) {
        QPointer<QDialog> sheet = new bar::VariantChooser(product->title, choices, this);
        co_await ui::awaitDialog(sheet);
        // The picker may be destroyed while the sheet is open, so no member may be touched before
        // this test. Past it, the answer is copied out before the sheet is released.
        if (!sheet || !self)
            co_return;
        const std::optional<QString> answer = static_cast<bar::VariantChooser*>(sheet.data())->chosen();
        sheet->deleteLater();
        if (!answer)
            co_return;
        chosen = *answer;
    }
    co_await add(chosen);
    // add has already dealt with its own failure, so this line is reached either way; only the
    // picker's own end during the wait stops the return.
    if (self)
        self->goBack();
}

// Past the co_await only self is used, since this object may be gone by then; container_ and
// localId_ are read before the suspension.
QCoro::Task<> BarTabProductPicker::add(QString variantId)
{
    const QPointer<BarTabProductPicker> self(this);
    try {
        co_await container_.notifier(barTabsProvider).addItem(localId_, variantId, 1);
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Failed to add item: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

void BarTabProductPicker::goBack()
{
    // The id is encoded so that it stays one path segment: "a/b" becomes "a%2Fb" rather than two
    // segments.
    const QString tabPath = QStringLiteral("/bar-tabs/") + QString::fromUtf8(QUrl::toPercentEncoding(localId_));
    if (!shellTabId_.isEmpty()) {
        TabManagerNotifier& shell = container_.notifier(tabManagerProvider);
        // The tab's page is brought up first, then the picker's own shell tab is closed. The close
        // runs detached because it takes away the page this object belongs to, so nothing here
        // waits for it. Without a shell tab the router simply moves to the same path.
        shell.openOrFocus(tabPath);
        platform::startDetached(shell.closeTab(shellTabId_), QStringLiteral("bar-tab-picker-close"));
    } else if (router_) {
        router_->go(tabPath);
    }
}

} // namespace ravelin::pos
