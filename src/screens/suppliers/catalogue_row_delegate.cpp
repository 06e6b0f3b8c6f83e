#include "screens/suppliers/catalogue_row_delegate.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/online_store/shopify_product.h"
#include "screens/suppliers/confidence_chip.h"
#include "screens/suppliers/variant_row_look.h"
#include "utils/money_text.h"
#include "utils/suppliers/catalogue_mapping.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolTip>

namespace ravelin::suppliers {

namespace {

constexpr int kDelegatePad = 8;
constexpr int kCheckSide = 20;
constexpr int kEditSide = 28;
constexpr int kRowIconSide = 16;
const QColor kOrange(0xEF, 0x6C, 0x00);
const QString kSeparator = QStringLiteral(" · ");
const QString kEditTip = QStringLiteral("Edit product");

QString pounds(double value) { return QStringLiteral("£") + money::fixed(value, 2); }

QColor rowGreyOf(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

QString elided(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width));
}

// The text in the rectangle on at most `lines` lines, the last one elided.
void drawWrapped(QPainter* painter, const QRect& rect, const QString& text, int lines)
{
    const QFontMetrics metrics(painter->font());
    const int height = std::min(rect.height(), lines * metrics.height());
    const QRect box(rect.left(), rect.top(), rect.width(), height);
    const QRect needed = metrics.boundingRect(box, Qt::TextWordWrap, text);
    if (needed.height() <= height) {
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return;
    }
    // Too long: the first lines wrapped, the last elided.
    const QRect head(box.left(), box.top(), box.width(), (lines - 1) * metrics.height());
    painter->drawText(head, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    int shown = 0;
    for (int i = 1; i <= text.size(); ++i) {
        if (metrics.boundingRect(head, Qt::TextWordWrap, text.left(i)).height() > head.height())
            break;
        shown = i;
    }
    const QRect tail(box.left(), head.bottom() + 1, box.width(), metrics.height());
    painter->drawText(tail, Qt::AlignLeft | Qt::AlignTop, elided(painter->font(), text.mid(shown).trimmed(), box.width()));
}

} // namespace

QString catalogueRowDetail(const SupplierProduct& row)
{
    QStringList parts = supplierPriceParts(row);
    if (row.unitSize && !row.unitSize->isEmpty())
        parts.append(*row.unitSize);
    return parts.join(kSeparator);
}

ShopifyStatus shopifyStatusOf(const CatalogueRowView& view)
{
    ShopifyStatus status;
    if (view.row && view.row->shopifyProductId && view.product) {
        status.kind = ShopifyStatus::Kind::mapped;
        status.title = view.product->title;
        if (const ProductVariant* variant = view.variant) {
            QStringList names;
            if (variant->title != ProductVariant::kDefaultTitle && !variant->title.isEmpty())
                names.append(variant->title);
            if (variant->sku && !variant->sku->isEmpty())
                names.append(QStringLiteral("SKU: ") + *variant->sku);
            if (!names.isEmpty())
                status.lines.append(names.join(kSeparator));
            QStringList prices;
            if (variant->unitCost)
                prices.append(QStringLiteral("Cost ") + pounds(*variant->unitCost));
            if (!variant->price.isEmpty())
                prices.append(QStringLiteral("Retail £") + variant->price);
            if (variant->compareAtPrice && !variant->compareAtPrice->isEmpty())
                prices.append(QStringLiteral("RRP £") + *variant->compareAtPrice);
            status.prices = prices.join(kSeparator);
        }
        return status;
    }
    if (view.suggestion) {
        status.kind = ShopifyStatus::Kind::suggested;
        status.confidence = view.suggestion->confidence;
        status.title = view.suggestion->product ? view.suggestion->product->title : QString();
        if (!view.suggestion->reason.isEmpty())
            status.lines.append(view.suggestion->reason);
        return status;
    }
    status.title = QStringLiteral("No suggestions");
    return status;
}

CatalogueRowGeometry catalogueRowGeometry(const QRect& rect, bool selectable)
{
    const QRect inner = rect.adjusted(kDelegatePad, kDelegatePad, -kDelegatePad, -kDelegatePad);
    CatalogueRowGeometry geometry;
    const int left = inner.left() + kCheckSide + kDelegatePad;
    if (selectable)
        geometry.check = QRect(inner.left(), inner.center().y() - kCheckSide / 2, kCheckSide, kCheckSide);
    geometry.edit = QRect(inner.right() - kEditSide + 1, inner.center().y() - kEditSide / 2, kEditSide, kEditSide);
    // The name and prices and the mapping status take a half each, a divider between.
    const int rest = geometry.edit.left() - kDelegatePad - left;
    const int statusWidth = (rest - 2 * kDelegatePad) / 2;
    geometry.status = QRect(geometry.edit.left() - kDelegatePad - statusWidth, inner.top(), statusWidth, inner.height());
    geometry.body = QRect(left, inner.top(), geometry.status.left() - 2 * kDelegatePad - left, inner.height());
    return geometry;
}

const QPixmap& CatalogueRowDelegate::card(const QSize& size, const QPalette& palette, qreal ratio) const
{
    const QString key = QStringLiteral("%1x%2@%3 %4 %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(palette.color(QPalette::Mid).rgba())
                            .arg(palette.color(QPalette::Base).rgba());
    if (key != cardKey_) {
        card_ = QPixmap(size * ratio);
        card_.setDevicePixelRatio(ratio);
        card_.fill(Qt::transparent);
        QPainter frame(&card_);
        frame.setRenderHint(QPainter::Antialiasing);
        frame.setPen(palette.color(QPalette::Mid));
        frame.setBrush(palette.color(QPalette::Base));
        frame.drawRoundedRect(QRectF(QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2)), 6, 6);
        cardKey_ = key;
    }
    return card_;
}

void CatalogueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CatalogueListModel*>(index.model());
    if (!model)
        return;
    const std::optional<CatalogueListEntry> entry = model->entryAt(index.row());
    if (!entry)
        return;
    if (entry->kind == CatalogueListEntry::Kind::notStockedHeader) {
        paintHeader(painter, option, *model);
        return;
    }
    paintRow(painter, option, model->viewAt(index.row()));
}

void CatalogueRowDelegate::paintRow(
    QPainter* painter, const QStyleOptionViewItem& option, const CatalogueRowView& view) const
{
    const QPalette& palette = option.palette;
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->save();
    painter->drawPixmap(option.rect.topLeft(), card(option.rect.size(), palette, ratio));

    const CatalogueRowGeometry geometry = catalogueRowGeometry(option.rect, view.selectable);
    if (view.selectable) {
        QStyleOptionButton box;
        box.rect = geometry.check;
        box.state = QStyle::State_Enabled | (view.selected ? QStyle::State_On : QStyle::State_Off);
        box.palette = palette;
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }

    const QFont title = VariantRowLook::titleFont(option.font);
    const QFont detail = VariantRowLook::detailFont(option.font);
    painter->setFont(title);
    painter->setPen(palette.color(QPalette::Text));
    const QRect name(geometry.body.left(), geometry.body.top(), geometry.body.width(), lineHeight(title));
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, elided(title, view.row->supplierName, name.width()));
    painter->setFont(detail);
    painter->setPen(rowGreyOf(palette));
    drawWrapped(painter, QRect(geometry.body.left(), name.bottom() + 2, geometry.body.width(), 2 * lineHeight(detail)),
        catalogueRowDetail(*view.row), 2);

    painter->setPen(palette.color(QPalette::Mid));
    const int divider = geometry.status.left() - kDelegatePad;
    painter->drawLine(divider, geometry.status.top(), divider, geometry.status.bottom());
    paintStatus(painter, option, geometry.status, shopifyStatusOf(view));

    painter->drawPixmap(geometry.edit.adjusted(2, 2, -2, -2).topLeft(),
        icons_.pixmap(QStringLiteral("edit"), rowGreyOf(palette), geometry.edit.width() - 4, ratio));
    painter->restore();
}

void CatalogueRowDelegate::paintStatus(
    QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const ShopifyStatus& status) const
{
    const QPalette& palette = option.palette;
    const StatusTheme theme = design::statusThemeOf(palette);
    const QFont strong = [&] {
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        return font;
    }();
    const QFont small = VariantRowLook::detailFont(option.font);
    const int first = lineHeight(strong);
    QRect line(rect.left(), rect.top(), rect.width(), first);
    switch (status.kind) {
    case ShopifyStatus::Kind::mapped: {
        const QColor green = statusBase(theme, StatusTone::good);
        painter->drawPixmap(QPoint(line.left(), line.center().y() - kRowIconSide / 2),
            icons_.pixmap(QStringLiteral("check_circle"), green, kRowIconSide, painter->device()->devicePixelRatioF()));
        painter->setFont(strong);
        painter->setPen(green);
        const QRect text = line.adjusted(kRowIconSide + 4, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, elided(strong, status.title, text.width()));
        break;
    }
    case ShopifyStatus::Kind::suggested: {
        const MatchConfidence confidence = status.confidence.value_or(MatchConfidence::low);
        painter->setFont(option.font);
        const QSize chip = confidenceChipSize(confidence, option.font);
        paintConfidenceChip(painter, QRect(line.left(), line.top(), chip.width(), line.height()), confidence, palette);
        painter->setFont(option.font);
        painter->setPen(palette.color(QPalette::Text));
        const QRect text = line.adjusted(chip.width() + 6, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, elided(option.font, status.title, text.width()));
        break;
    }
    case ShopifyStatus::Kind::none: {
        QColor faded = design::errorColour(palette);
        faded.setAlphaF(0.5);
        painter->drawPixmap(QPoint(line.left(), line.center().y() - kRowIconSide / 2),
            icons_.pixmap(QStringLiteral("link_off"), faded, kRowIconSide, painter->device()->devicePixelRatioF()));
        painter->setFont(small);
        painter->setPen(faded);
        painter->drawText(line.adjusted(kRowIconSide + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, status.title);
        break;
    }
    }
    painter->setFont(small);
    int top = line.bottom() + 2;
    const auto drawLine = [&](const QString& text, const QColor& colour) {
        const QRect next(rect.left(), top, rect.width(), lineHeight(small));
        painter->setPen(colour);
        painter->drawText(next, Qt::AlignLeft | Qt::AlignVCenter, elided(small, text, next.width()));
        top = next.bottom() + 1;
    };
    for (const QString& text : status.lines)
        drawLine(text, rowGreyOf(palette));
    if (!status.prices.isEmpty()) {
        QColor text = palette.color(QPalette::Text);
        text.setAlphaF(0.6);
        drawLine(status.prices, text);
    }
}

void CatalogueRowDelegate::paintHeader(
    QPainter* painter, const QStyleOptionViewItem& option, const CatalogueListModel& model) const
{
    painter->save();
    const QRect inner = option.rect.adjusted(kDelegatePad, 0, -kDelegatePad, 0);
    const QString icon = model.showsNotStocked() ? QStringLiteral("expand_less") : QStringLiteral("expand_more");
    ui::materialIcon(icon, kOrange, kRowIconSide + 4)
        .paint(painter, QRect(inner.left(), inner.center().y() - (kRowIconSide + 4) / 2, kRowIconSide + 4, kRowIconSide + 4));
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(kOrange);
    painter->drawText(
        inner.adjusted(kRowIconSide + 12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, notStockedHeaderText(model.notStockedCount()));
    painter->restore();
}

QSize CatalogueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The list lays each entry out over its whole width.
    const int width = 1;
    const int kind = index.data(CatalogueListModel::KindRole).toInt();
    if (kind == CatalogueListModel::kFooterKind)
        return {width, kFooterHeight};
    if (kind == int(CatalogueListEntry::Kind::notStockedHeader))
        return {width, lineHeight(option.font) + 2 * kDelegatePad};
    const int title = lineHeight(VariantRowLook::titleFont(option.font));
    const int detail = lineHeight(VariantRowLook::detailFont(option.font));
    return {width, std::max(title + 2 * detail, lineHeight(option.font) + 2 * detail) + 4 + 2 * kDelegatePad};
}

bool CatalogueRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* list = qobject_cast<const CatalogueListModel*>(model);
    if (mouse->button() != Qt::LeftButton || !list)
        return false;
    const std::optional<CatalogueListEntry> entry = list->entryAt(index.row());
    if (!entry)
        return false;
    if (entry->kind == CatalogueListEntry::Kind::notStockedHeader) {
        emit headerClicked();
        return true;
    }
    const CatalogueRowView view = list->viewAt(index.row());
    const CatalogueRowGeometry geometry = catalogueRowGeometry(option.rect, view.selectable);
    const QPoint at = mouse->position().toPoint();
    const QString id = view.row->id;
    if (view.selectable && geometry.check.contains(at))
        emit selectToggled(id, !view.selected);
    else if (geometry.edit.contains(at))
        emit editRequested(id);
    else
        emit openRequested(id);
    return true;
}

bool CatalogueRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const int kind = index.data(CatalogueListModel::KindRole).toInt();
    if (event->type() == QEvent::ToolTip && kind != CatalogueListModel::kFooterKind
        && kind != int(CatalogueListEntry::Kind::notStockedHeader)
        && catalogueRowGeometry(option.rect, false).edit.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), kEditTip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ravelin::suppliers
