#include "screens/finance/stock/overstock_card_list.h"

#include "design/status_tone.h"
#include "platform/value_releaser.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace ravelin::finance_stock {

namespace {

constexpr int kCardMargin = 6;
constexpr int kPadding = 10;
constexpr int kButtonHeight = 24;

StatusTone overstockTone(OverstockBand band)
{
    switch (band) {
    case OverstockBand::dead:
    case OverstockBand::veryslow:
        return StatusTone::bad;
    case OverstockBand::slow:
        return StatusTone::warning;
    case OverstockBand::aboveTarget:
        return StatusTone::info;
    case OverstockBand::healthy:
        break;
    }
    return StatusTone::neutral;
}

// The card's rounded outline over its tint, drawn as two fills, the outline's colour laid
// over the tint beforehand, in a card whose top left corner is at (1, 1). A stroked
// outline this long is rasterised span by span and handed to worker threads that the UI
// thread then waits for.
void overstockCardShape(QPainter* painter, const QSize& card, const QColor& outline, const QColor& tint)
{
    const double a = outline.alphaF();
    const auto mix = [a](int o, int t) { return int(std::lround(o * a + t * (1 - a))); };
    const QColor edge(mix(outline.red(), tint.red()), mix(outline.green(), tint.green()), mix(outline.blue(), tint.blue()));
    const QRectF shape(QPointF(1, 1), QSizeF(card));
    painter->setPen(Qt::NoPen);
    painter->setBrush(edge);
    painter->drawRoundedRect(shape.adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, 8.5);
    painter->setBrush(tint);
    painter->drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

QString overstockPercent(double fraction) { return QString::number(std::lround(fraction * 100)) + QLatin1Char('%'); }

// "label\tvalue\tmuted" for each fact of a line.
QStringList overstockFacts(const OverstockItem& line)
{
    const auto fact = [](const QString& label, const QString& value, bool muted = false) {
        return label + QLatin1Char('\t') + value + QLatin1Char('\t') + (muted ? QStringLiteral("1") : QString());
    };
    QStringList facts{fact(QStringLiteral("Stock"), QString::number(line.stock)),
        fact(QStringLiteral("Target"), QString::number(line.target)),
        fact(QStringLiteral("Sold (%1d)").arg(line.windowDays), QString::number(line.unitsSold))};
    const std::optional<double> cover = line.monthsOfCover();
    facts.append(cover ? fact(QStringLiteral("Cover"), QString::number(*cover, 'f', 1) + QStringLiteral(" months"))
                       : fact(QStringLiteral("Cover"), QStringLiteral("unknown"), true));
    const std::optional<double> cash = line.cashTiedUp();
    facts.append(cash ? fact(QStringLiteral("Cash tied up"), money::total(pence::fromPounds(*cash)))
                      : fact(QStringLiteral("Cash tied up"), QStringLiteral("—"), true));
    facts.append(fact(QStringLiteral("Sells at"), money::total(pence::fromPounds(line.price))));
    const std::optional<double> margin = line.currentMarginFraction();
    facts.append(margin ? fact(QStringLiteral("Margin"), overstockPercent(*margin)) : fact(QStringLiteral("Margin"), QStringLiteral("—"), true));
    if (line.unitCost && !line.costRecorded)
        facts.append(fact(QStringLiteral("Cost"), QStringLiteral("from a supplier price"), true));
    return facts;
}

} // namespace

QString overstockBandTip(OverstockBand band)
{
    switch (band) {
    case OverstockBand::dead:
        return QStringLiteral("Sold nothing in the window. How long the stock would last cannot be worked out — it is "
                              "unknown, not forever.");
    case OverstockBand::veryslow:
        return QStringLiteral("At the current rate of sale this is more than a year of stock.");
    case OverstockBand::slow:
        return QStringLiteral("At the current rate of sale this is six months to a year of stock.");
    case OverstockBand::aboveTarget:
        return QStringLiteral("More than the target level for this line, though it is selling.");
    case OverstockBand::healthy:
        break;
    }
    return QStringLiteral("Selling at a reasonable rate for the stock held.");
}

QString promotionButtonText(const pricing::PromoCandidate& candidate)
{
    return money::total(pence::fromPounds(candidate.price)) + QStringLiteral(" (") + overstockPercent(candidate.margin)
        + QStringLiteral(" margin") + (candidate.atFloor ? QStringLiteral(", floor") : QString()) + QLatin1Char(')');
}

OverstockCardModel::OverstockCardModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent)
    : QAbstractListModel(parent), releaser_(std::move(releaser))
{
}

void OverstockCardModel::setLines(QList<OverstockItem> lines, QHash<QString, qint64> applied)
{
    beginResetModel();
    QList<OverstockItem> replaced = std::exchange(lines_, std::move(lines));
    applied_ = std::move(applied);
    endResetModel();
    releaser_->release(std::move(replaced));
}

QList<pricing::PromoCandidate> OverstockCardModel::candidatesAt(int row) const
{
    const OverstockItem& line = lines_.at(row);
    return line.unitCost ? pricing::promoCandidates(*line.unitCost, line.price) : QList<pricing::PromoCandidate>();
}

PromotionRow OverstockCardModel::promotionAt(int row) const
{
    const OverstockItem& line = lines_.at(row);
    if (applied_.contains(line.variant().id))
        return PromotionRow::applied;
    if (!line.unitCost)
        return PromotionRow::noCost;
    return candidatesAt(row).isEmpty() ? PromotionRow::atFloor : PromotionRow::candidates;
}

int OverstockCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

QVariant OverstockCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const OverstockItem& line = lines_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.displayTitle();
    case Qt::ToolTipRole:
        return overstockBandTip(line.band());
    case BandRole:
        return int(line.band());
    case FactsRole:
        return overstockFacts(line);
    case PromotionKindRole:
        return int(promotionAt(index.row()));
    case PromotionTextRole:
        switch (promotionAt(index.row())) {
        case PromotionRow::applied:
            return QStringLiteral("Promo applied — was %1. A shelf label is queued.")
                .arg(money::total(applied_.value(line.variant().id)));
        case PromotionRow::noCost:
            return QStringLiteral("No promotional price can be suggested: no cost is recorded for this line, and a discount "
                                  "off an unknown cost could be sold at a loss. Enter a cost price in Shopify.");
        case PromotionRow::atFloor:
            return QStringLiteral("Already priced at or below the margin floor — there is nothing left to discount.");
        case PromotionRow::candidates:
            return QStringLiteral("Promo:");
        }
        return {};
    case ButtonsRole: {
        const PromotionRow kind = promotionAt(index.row());
        if (kind == PromotionRow::applied)
            return QStringList{QStringLiteral("Revert")};
        QStringList buttons;
        if (kind == PromotionRow::candidates) {
            for (const pricing::PromoCandidate& candidate : candidatesAt(index.row()))
                buttons.append(promotionButtonText(candidate));
        }
        return buttons;
    }
    default:
        return {};
    }
}

QList<QRect> OverstockCardDelegate::buttonRects(const QRect& card, const QStringList& buttons, const QFontMetrics& metrics)
{
    QList<QRect> rects;
    const QRect inner = card.adjusted(kCardMargin + kPadding, kCardMargin, -kCardMargin - kPadding, -kCardMargin - kPadding / 2);
    int x = inner.left() + metrics.horizontalAdvance(QStringLiteral("Promo:")) + kPadding;
    const int y = inner.bottom() - kButtonHeight;
    for (const QString& text : buttons) {
        const int width = metrics.horizontalAdvance(text) + 2 * kPadding;
        rects.append(QRect(x, y, width, kButtonHeight));
        x += width + kPadding / 2;
    }
    return rects;
}

void OverstockCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto band = OverstockBand(index.data(OverstockCardModel::BandRole).toInt());
    const StatusTone tone = overstockTone(band);
    const StatusTheme theme;
    const QRect card = option.rect.adjusted(kCardMargin, kCardMargin, -kCardMargin, 0);
    // The shape reaches a pixel past the card on each side.
    painter->drawPixmap(card.topLeft() - QPoint(1, 1),
        cardShape(statusBorder(theme, tone), statusTint(theme, tone, 0.6), card.size(), painter->device()->devicePixelRatioF()));
    const QRect inner = card.adjusted(kPadding, kPadding / 2, -kPadding, -kPadding / 2);

    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(option.font);
    const QString chip = overstockBandLabel(band);
    const int chipWidth = metrics.horizontalAdvance(chip) + 2 * kPadding;
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString heading = boldMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
        inner.width() - chipWidth - kPadding);
    painter->drawText(QRect(inner.left(), inner.top(), inner.width() - chipWidth, boldMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, heading);
    const QRect chipRect(inner.right() - chipWidth, inner.top(), chipWidth, boldMetrics.height());
    painter->setPen(statusBorder(theme, tone));
    painter->setBrush(statusTint(theme, tone, 1.5));
    painter->drawRoundedRect(chipRect, chipRect.height() / 2.0, chipRect.height() / 2.0);
    painter->setFont(option.font);
    painter->setPen(statusForeground(theme, tone));
    painter->drawText(chipRect, Qt::AlignCenter, chip);

    // The facts, each a small label over its value.
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    QFont italic = option.font;
    italic.setItalic(true);
    const QFontMetrics smallMetrics(small);
    int x = inner.left();
    const int factTop = inner.top() + boldMetrics.height() + 6;
    for (const QString& fact : index.data(OverstockCardModel::FactsRole).toStringList()) {
        const QStringList parts = fact.split(QLatin1Char('\t'));
        const bool muted = parts.value(2) == QLatin1String("1");
        const int width = std::max(smallMetrics.horizontalAdvance(parts.value(0)), metrics.horizontalAdvance(parts.value(1))) + 2 * kPadding;
        painter->setFont(small);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(x, factTop, width, smallMetrics.height()), Qt::AlignLeft, parts.value(0));
        painter->setFont(muted ? italic : bold);
        painter->setPen(option.palette.color(muted ? QPalette::PlaceholderText : QPalette::Text));
        painter->drawText(QRect(x, factTop + smallMetrics.height(), width, metrics.height()), Qt::AlignLeft, parts.value(1));
        x += width;
    }

    // The promotion row.
    const auto kind = PromotionRow(index.data(OverstockCardModel::PromotionKindRole).toInt());
    const QStringList buttons = index.data(OverstockCardModel::ButtonsRole).toStringList();
    const QString text = index.data(OverstockCardModel::PromotionTextRole).toString();
    const int rowTop = inner.bottom() - kButtonHeight;
    painter->setFont(kind == PromotionRow::candidates || kind == PromotionRow::applied ? option.font : italic);
    painter->setPen(kind == PromotionRow::applied ? statusForeground(theme, StatusTone::good) : option.palette.color(QPalette::Text));
    const QList<QRect> rects = buttonRects(option.rect, buttons, metrics);
    const int textRight = kind == PromotionRow::applied && !rects.isEmpty() ? inner.right() - rects.front().width() - kPadding : inner.right();
    painter->drawText(QRect(inner.left(), rowTop, textRight - inner.left(), kButtonHeight), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(text, Qt::ElideRight, textRight - inner.left()));
    painter->setFont(option.font);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QRect rect = rects[i];
        if (kind == PromotionRow::applied)
            rect.moveRight(inner.right());
        painter->setPen(option.palette.color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(rect, 4, 4);
        painter->drawText(rect, Qt::AlignCenter, buttons[i]);
    }
    painter->restore();
}

const QPixmap& OverstockCardDelegate::cardShape(const QColor& outline, const QColor& tint, QSize size, qreal ratio) const
{
    // Drawn again only when the card's colours or size change: the two rounded fills
    // are most of what painting a card costs.
    for (const CardShape& shape : shapes_) {
        if (shape.outline == outline.rgba() && shape.tint == tint.rgba() && shape.size == size && shape.ratio == ratio)
            return shape.pixmap;
    }
    if (!shapes_.isEmpty() && (shapes_.front().size != size || shapes_.front().ratio != ratio))
        shapes_.clear();
    QPixmap pixmap((QSizeF(size + QSize(2, 2)) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    overstockCardShape(&painter, size, outline, tint);
    painter.end();
    shapes_.append({outline.rgba(), tint.rgba(), size, ratio, std::move(pixmap)});
    return shapes_.back().pixmap;
}

QSize OverstockCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kCardHeight};
}

bool OverstockCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QStringList buttons = index.data(OverstockCardModel::ButtonsRole).toStringList();
    QList<QRect> rects = buttonRects(option.rect, buttons, QFontMetrics(option.font));
    const bool revert = PromotionRow(index.data(OverstockCardModel::PromotionKindRole).toInt()) == PromotionRow::applied;
    const QRect inner = option.rect.adjusted(kCardMargin + kPadding, 0, -kCardMargin - kPadding, 0);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (revert)
            rects[i].moveRight(inner.right());
        if (rects[i].contains(mouse->position().toPoint())) {
            emit buttonPressed(index.row(), int(i));
            return true;
        }
    }
    return false;
}

} // namespace ravelin::finance_stock
