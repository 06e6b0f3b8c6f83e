/*
 * Shows overstock lines as tinted cards and lets the user pick or revert a promotion on each.
 * OverstockCardModel holds the lines and the earlier prices of applied promotions, and turns them
 * into text when a role is asked for. The delegate lays that text out into a cached card and
 * paints from the cache, which it drops when the model signals a change. Painting and mouse
 * handling both place buttons through placeButtons, so their offsets must stay equal. A press
 * leaves as a row and a button index, in the order of candidatesAt.
 */
#include "screens/finance/stock/overstock_card_list.h"

#include "design/status_tone.h"
#include "platform/value_releaser.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>

#include <cmath>
#include <utility>

namespace ravelin::finance_stock {

namespace {

constexpr int kCardMargin = 6;
constexpr int kPadding = 10;
constexpr int kButtonHeight = 24;

// Dead and very slow share one tone, so only the chip's text tells them apart. Healthy leaves the
// switch and takes the neutral tone, as would a value outside the enum.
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
    // Blends one channel by the outline's alpha: with a = 0.5, an outline of 200 over a tint of
    // 100 gives 150. The edge colour is therefore opaque and needs no blending when it is filled.
    const auto mix = [a](int o, int t) { return int(std::lround(o * a + t * (1 - a))); };
    const QColor edge(mix(outline.red(), tint.red()), mix(outline.green(), tint.green()), mix(outline.blue(), tint.blue()));
    const QRectF shape(QPointF(1, 1), QSizeF(card));
    painter->setPen(Qt::NoPen);
    painter->setBrush(edge);
    // The outer fill is half a pixel larger than the card on each side and the inner one half a
    // pixel smaller, which leaves a ring one pixel wide centred on the card's edge. The radii 8.5
    // and 7.5 differ by that same pixel, so the ring keeps its width round the corners.
    painter->drawRoundedRect(shape.adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, 8.5);
    painter->setBrush(tint);
    painter->drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

// Takes a fraction, not a percentage, and rounds to a whole number: 0.314 becomes "31%".
QString overstockPercent(double fraction) { return QString::number(std::lround(fraction * 100)) + QLatin1Char('%'); }

// "label\tvalue\tmuted" for each fact of a line.
QStringList overstockFacts(const OverstockItem& line)
{
    // The tab is the separator that cardFor splits on, so neither a label nor a value may contain
    // one. The third part is "1" for a muted fact and empty otherwise.
    const auto fact = [](const QString& label, const QString& value, bool muted = false) {
        return label + QLatin1Char('\t') + value + QLatin1Char('\t') + (muted ? QStringLiteral("1") : QString());
    };
    QStringList facts{fact(QStringLiteral("Stock"), QString::number(line.stock)),
        fact(QStringLiteral("Target"), QString::number(line.target)),
        fact(QStringLiteral("Sold (%1d)").arg(line.windowDays), QString::number(line.unitsSold))};
    // Without a cover figure the fact is still listed, muted and as "unknown", so a missing value
    // is not mistaken for zero. Cash tied up and margin do the same with a dash.
    const std::optional<double> cover = line.monthsOfCover();
    facts.append(cover ? fact(QStringLiteral("Cover"), QString::number(*cover, 'f', 1) + QStringLiteral(" months"))
                       : fact(QStringLiteral("Cover"), QStringLiteral("unknown"), true));
    const std::optional<double> cash = line.cashTiedUp();
    facts.append(cash ? fact(QStringLiteral("Cash tied up"), money::total(pence::fromPounds(*cash)))
                      : fact(QStringLiteral("Cash tied up"), QStringLiteral("—"), true));
    facts.append(fact(QStringLiteral("Sells at"), money::total(pence::fromPounds(line.price))));
    const std::optional<double> margin = line.currentMarginFraction();
    facts.append(margin ? fact(QStringLiteral("Margin"), overstockPercent(*margin)) : fact(QStringLiteral("Margin"), QStringLiteral("—"), true));
    // Added only when there is a cost to work with that was not recorded on the line itself, to
    // show that the cash and margin figures rest on a supplier price.
    if (line.unitCost && !line.costRecorded)
        facts.append(fact(QStringLiteral("Cost"), QStringLiteral("from a supplier price"), true));
    return facts;
}

} // namespace

QString overstockBandTip(OverstockBand band)
{
    // Healthy shares the final return with values outside the enum, so the tooltip is never empty.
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
    // The price is in pounds and the margin a fraction: 40.0 and 0.312 at the floor read "£40.00
    // (31% margin, floor)".
    return money::total(pence::fromPounds(candidate.price)) + QStringLiteral(" (") + overstockPercent(candidate.margin)
        + QStringLiteral(" margin") + (candidate.atFloor ? QStringLiteral(", floor") : QString()) + QLatin1Char(')');
}

OverstockCardModel::OverstockCardModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent)
    : QAbstractListModel(parent), releaser_(std::move(releaser))
{
}

void OverstockCardModel::setLines(QList<OverstockItem> lines, QHash<QString, qint64> applied)
{
    // Lines and applied prices change inside one reset, so a view never sees new lines with old
    // promotions. The reset also makes the delegate forget its laid-out cards, which are keyed by
    // row.
    beginResetModel();
    QList<OverstockItem> replaced = std::exchange(lines_, std::move(lines));
    applied_ = std::move(applied);
    endResetModel();
    // The old lines are handed over only after the reset has ended, when the model no longer
    // refers to them.
    releaser_->release(std::move(replaced));
}

QList<pricing::PromoCandidate> OverstockCardModel::candidatesAt(int row) const
{
    const OverstockItem& line = lines_.at(row);
    // Without a unit cost there is no margin to work from, so the list is empty. The row must
    // exist, as at() does not accept one out of range.
    return line.unitCost ? pricing::promoCandidates(*line.unitCost, line.price) : QList<pricing::PromoCandidate>();
}

PromotionRow OverstockCardModel::promotionAt(int row) const
{
    const OverstockItem& line = lines_.at(row);
    // Checked before the cost, so a line whose promotion is applied still offers "Revert" even if
    // it has no cost.
    if (applied_.contains(line.variant().id))
        return PromotionRow::applied;
    if (!line.unitCost)
        return PromotionRow::noCost;
    // An empty candidate list means the floor here only because a missing cost, which also gives
    // an empty list, was ruled out above.
    return candidatesAt(row).isEmpty() ? PromotionRow::atFloor : PromotionRow::candidates;
}

// A valid parent is a row, and rows of a flat list have no children.
int OverstockCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

QVariant OverstockCardModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index kept from before the list shrank; an invalid index covers negative
    // rows.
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
            // The stored price is already in pence, so it goes to the formatter without the
            // conversion that prices in pounds need.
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
    // Button i stands for candidate i of candidatesAt, and buttonPressed reports that same i, so
    // the order here must not change on its own. Rows without a cost or at the floor have no
    // buttons.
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

namespace {

// How many shared texts each font keeps laid out, and how many cards: past it, they are
// let go and laid out again as they are painted.
constexpr qsizetype kSharedTexts = 4096;
constexpr qsizetype kLaidCards = 512;

// A text laid out once in the font it is drawn in, with its advance in the font that
// places it and its advance as drawn.
struct LaidText {
    // The two advances differ when a text is drawn in bold or italic but its column is sized in
    // the list's font: `advance` sets widths, `drawnAdvance` centres the text and decides on
    // clipping.
    QStaticText text;
    int advance = 0;
    qreal drawnAdvance = 0;
};

QStaticText laidOut(const QString& text, const QFont& font)
{
    QStaticText laid(text);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    laid.setTextFormat(Qt::PlainText);
    // Preparing with the font fixes the size that callers read and spares the first paint a
    // layout. The painter must have the same font set when the text is drawn, or Qt lays it out
    // again.
    laid.prepare(QTransform(), font);
    return laid;
}

// The texts many cards share (labels, chips, counts, prices), drawn in one font.
struct SharedTexts {
    QFont drawn;
    QFontMetrics placed;
    QHash<QString, LaidText> texts;

    // Returns a copy because a later call may clear or rehash the table. QStaticText shares its
    // data, so the copy is cheap, and cards keep theirs when the table is emptied.
    LaidText operator()(const QString& text)
    {
        auto it = texts.constFind(text);
        if (it != texts.cend())
            return *it;
        // Empties the whole table at the limit instead of tracking which texts are old; those
        // still in use come back as cards are laid out.
        if (texts.size() >= kSharedTexts)
            texts.clear();
        const QStaticText laid = laidOut(text, drawn);
        return *texts.insert(text, {laid, placed.horizontalAdvance(text), laid.size().width()});
    }
};

// Draws a laid-out text as QPainter::drawText draws it in `rect`, of `advance` as drawn
// in the font whose metrics are given: clipped to the rect when it does not fit.
void drawLaid(QPainter* painter, const QRect& rect, Qt::Alignment align, const QStaticText& text, qreal advance,
    const QFontMetricsF& metrics)
{
    qreal x = rect.x();
    qreal y = rect.y();
    // Splits the spare width evenly: an advance of 60 in a rect 80 wide starts 10 in. A text wider
    // than the rect starts left of it and is cut on both sides by the clip below.
    if (align & Qt::AlignHCenter)
        x += (rect.width() - advance) / 2;
    if (align & Qt::AlignVCenter)
        y += (rect.height() - metrics.height()) / 2;
    if (advance <= rect.width() && metrics.height() <= rect.height()) {
        painter->drawStaticText(QPointF(x, y), text);
        return;
    }
    // Only an overflowing text pays for saving the painter. The clip is intersected, so it cannot
    // reach outside the one the view has set.
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->drawStaticText(QPointF(x, y), text);
    painter->restore();
}

// Where each button lies, the first after the "Promo:" label of advance `label`.
QList<QRect> placeButtons(const QRect& card, int label, const QList<int>& advances)
{
    QList<QRect> rects;
    const QRect inner = card.adjusted(kCardMargin + kPadding, kCardMargin, -kCardMargin - kPadding, -kCardMargin - kPadding / 2);
    int x = inner.left() + label + kPadding;
    const int y = inner.bottom() - kButtonHeight;
    for (const int advance : advances) {
        const int width = advance + 2 * kPadding;
        rects.append(QRect(x, y, width, kButtonHeight));
        x += width + kPadding / 2;
    }
    return rects;
}

// Its advance decides where the first button starts, so it must stay the same text that
// PromotionTextRole returns for candidates.
const QString kPromoLabel = QStringLiteral("Promo:");

} // namespace

// Holds what painting needs besides colours and fonts, so a repaint of a cached card asks the
// model for nothing.
struct OverstockCardDelegate::Card {
    struct Fact {
        LaidText label;
        LaidText value;
        bool muted = false;
        int width = 0;
    };
    // The row width the card was laid out for.
    int width = 0;
    OverstockBand band = OverstockBand::healthy;
    QStaticText heading;
    LaidText chip;
    QList<Fact> facts;
    PromotionRow kind = PromotionRow::candidates;
    QStaticText promotion;
    // The width the promotion text was elided to; paint draws into a rect of the same width.
    int promotionWidth = 0;
    // Runs parallel to buttonRects: entry i of each describes the same button.
    QList<LaidText> buttons;
    // Where the buttons lie in a card whose top left corner is at (0, 0).
    QList<QRect> buttonRects;
};

// The members are built in the order they are declared: fonts, then metrics from the fonts, then
// the shared texts from both. Moving one above what it is built from would copy an unset value.
struct OverstockCardDelegate::Layouts {
    explicit Layouts(const QFont& list)
        : font(list), bold(styled(list, [](QFont& f) { f.setBold(true); })),
          small(styled(list, [&list](QFont& f) { f.setPointSizeF(list.pointSizeF() * 0.85); })),
          italic(styled(list, [](QFont& f) { f.setItalic(true); })), metrics(font), boldMetrics(bold), smallMetrics(small),
          metricsF(font), boldMetricsF(bold), smallMetricsF(small), italicMetricsF(italic), plain{font, metrics, {}}, labels{small, smallMetrics, {}},
          values{bold, metrics, {}}, mutedValues{italic, metrics, {}}
    {
    }
    // Takes the font by value, so styling leaves the list's own font as it was.
    template <typename F>
    static QFont styled(QFont font, F&& style)
    {
        style(font);
        return font;
    }

    QFont font;
    QFont bold;
    QFont small;
    QFont italic;
    QFontMetrics metrics;
    QFontMetrics boldMetrics;
    QFontMetrics smallMetrics;
    QFontMetricsF metricsF;
    QFontMetricsF boldMetricsF;
    QFontMetricsF smallMetricsF;
    QFontMetricsF italicMetricsF;
    // Chips, "Promo:" and buttons; the facts' labels; their values, plain and muted (each
    // placed by its advance in the list's font).
    SharedTexts plain;
    SharedTexts labels;
    SharedTexts values;
    SharedTexts mutedValues;
    // Keyed by row number alone, so an entry is right only until rows change or move; the width is
    // checked on lookup.
    QHash<int, Card> cards;
};

OverstockCardDelegate::OverstockCardDelegate(const QAbstractItemModel* model, QObject* parent) : QStyledItemDelegate(parent)
{
    // Drops only the cards. The shared texts depend on the text and font, not on the model, so
    // they stay. Before the first paint there are no layouts to clear.
    const auto forget = [this] {
        if (layouts_)
            layouts_->cards.clear();
    };
    // Each signal that can change what a row number stands for, or what it shows, must be
    // connected here, or old cards would go on being painted.
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, forget);
}

// Defined here because the unique_ptr needs the complete Layouts type to delete it.
OverstockCardDelegate::~OverstockCardDelegate() = default;

QList<QRect> OverstockCardDelegate::buttonRects(const QRect& card, const QStringList& buttons, const QFontMetrics& metrics)
{
    QList<int> advances;
    for (const QString& text : buttons)
        advances.append(metrics.horizontalAdvance(text));
    // Measures with the caller's metrics, which must come from the list's font for the rects to
    // match those cardFor lays out.
    return placeButtons(card, metrics.horizontalAdvance(kPromoLabel), advances);
}

OverstockCardDelegate::Layouts& OverstockCardDelegate::layoutsFor(const QFont& font) const
{
    // One font's layouts are kept at a time. A different font replaces them all, which ends any
    // reference to the earlier layouts or their cards.
    if (!layouts_ || layouts_->font != font)
        layouts_ = std::make_unique<Layouts>(font);
    return *layouts_;
}

const OverstockCardDelegate::Card& OverstockCardDelegate::cardFor(
    const QModelIndex& index, const QStyleOptionViewItem& option, Layouts& layouts) const
{
    const int row = index.row();
    const int width = option.rect.width();
    // A card laid out at another width has its texts elided wrongly, so it counts as missing and
    // is replaced by the insert at the end. Height is not compared, as sizeHint gives each row the
    // same one.
    if (const auto it = layouts.cards.constFind(row); it != layouts.cards.cend() && it->width == width)
        return *it;
    // Clearing ends references returned earlier, so the caller must finish with one card before
    // asking for the next.
    if (layouts.cards.size() >= kLaidCards)
        layouts.cards.clear();
    Card card;
    card.width = width;
    card.band = OverstockBand(index.data(OverstockCardModel::BandRole).toInt());
    const QRect inner = QRect(QPoint(0, 0), option.rect.size()).adjusted(kCardMargin + kPadding, kPadding / 2, -kCardMargin - kPadding, 0);
    card.chip = layouts.plain(overstockBandLabel(card.band));
    const int chipWidth = card.chip.advance + 2 * kPadding;
    // The title gives way to the chip. In a row 600 wide the inner width is 568; a chip with
    // advance 50 takes 70 and a gap 10, so the title is elided at 488.
    card.heading = laidOut(layouts.boldMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                               inner.width() - chipWidth - kPadding),
        layouts.bold);
    for (const QString& fact : index.data(OverstockCardModel::FactsRole).toStringList()) {
        const QStringList parts = fact.split(QLatin1Char('\t'));
        Card::Fact laid;
        laid.muted = parts.value(2) == QLatin1String("1");
        laid.label = layouts.labels(parts.value(0));
        laid.value = laid.muted ? layouts.mutedValues(parts.value(1)) : layouts.values(parts.value(1));
        // The column fits the wider of label and value plus padding: advances of 30 and 42 give
        // 62. A bold value can be wider than its advance in the list's font; the padding takes
        // that up, and drawLaid clips the rest.
        laid.width = std::max(laid.label.advance, laid.value.advance) + 2 * kPadding;
        card.facts.append(std::move(laid));
    }
    card.kind = PromotionRow(index.data(OverstockCardModel::PromotionKindRole).toInt());
    QList<int> advances;
    for (const QString& text : index.data(OverstockCardModel::ButtonsRole).toStringList()) {
        card.buttons.append(layouts.plain(text));
        advances.append(card.buttons.back().advance);
    }
    card.buttonRects = placeButtons(QRect(QPoint(0, 0), option.rect.size()), layouts.plain(kPromoLabel).advance, advances);
    // An applied promotion's text stops short of "Revert", which paint moves to the right edge. In
    // a row 600 wide with a button of 60, the text ends at 583 - 60 - 10 = 513 and is 497 wide.
    const int textRight = card.kind == PromotionRow::applied && !card.buttonRects.isEmpty()
        ? inner.right() - card.buttonRects.front().width() - kPadding
        : inner.right();
    // Explanations of why there is no promotion are set in italic. Paint makes the same choice
    // again and must agree with this one, as the text is prepared for that font.
    const bool plainRow = card.kind == PromotionRow::candidates || card.kind == PromotionRow::applied;
    card.promotionWidth = textRight - inner.left();
    card.promotion = laidOut(layouts.metrics.elidedText(index.data(OverstockCardModel::PromotionTextRole).toString(),
                                 Qt::ElideRight, textRight - inner.left()),
        plainRow ? layouts.font : layouts.italic);
    return *layouts.cards.insert(row, std::move(card));
}

void OverstockCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Layouts& layouts = layoutsFor(option.font);
    // The reference stays valid for the whole paint because no other card is laid out before it
    // ends.
    const Card& laid = cardFor(index, option, layouts);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const StatusTone tone = overstockTone(laid.band);
    const StatusTheme theme;
    // There is no bottom margin: the top margin of the next card makes the gap. A row of 600 by
    // 132 gives a card of 588 by 126.
    const QRect card = option.rect.adjusted(kCardMargin, kCardMargin, -kCardMargin, 0);
    // The shape reaches a pixel past the card on each side.
    painter->drawPixmap(card.topLeft() - QPoint(1, 1),
        cardShape(statusBorder(theme, tone), statusTint(theme, tone, 0.6), card.size(), painter->device()->devicePixelRatioF()));
    const QRect inner = card.adjusted(kPadding, kPadding / 2, -kPadding, -kPadding / 2);

    const int chipWidth = laid.chip.advance + 2 * kPadding;
    const int headingHeight = layouts.boldMetrics.height();
    painter->setFont(layouts.bold);
    painter->setPen(option.palette.color(QPalette::Text));
    drawLaid(painter, QRect(inner.left(), inner.top(), inner.width() - chipWidth, headingHeight), Qt::AlignLeft | Qt::AlignVCenter,
        laid.heading, laid.heading.size().width(), layouts.boldMetricsF);
    const QRect chipRect(inner.right() - chipWidth, inner.top(), chipWidth, headingHeight);
    painter->setPen(statusBorder(theme, tone));
    painter->setBrush(statusTint(theme, tone, 1.5));
    // A radius of half the height rounds the chip's ends fully.
    painter->drawRoundedRect(chipRect, chipRect.height() / 2.0, chipRect.height() / 2.0);
    painter->setFont(layouts.font);
    painter->setPen(statusForeground(theme, tone));
    drawLaid(painter, chipRect, Qt::AlignCenter, laid.chip.text, laid.chip.drawnAdvance, layouts.metricsF);

    // The facts, each a small label over its value.
    int x = inner.left();
    const int factTop = inner.top() + headingHeight + 6;
    const int valueTop = factTop + layouts.smallMetrics.height();
    const QColor placeholder = option.palette.color(QPalette::PlaceholderText);
    const QColor text = option.palette.color(QPalette::Text);
    // The labels are drawn in one pass and the values in two, so font and pen are set once a pass
    // and not for each fact.
    painter->setFont(layouts.small);
    painter->setPen(placeholder);
    for (const Card::Fact& fact : laid.facts) {
        drawLaid(painter, QRect(x, factTop, fact.width, layouts.smallMetrics.height()), Qt::AlignLeft, fact.label.text,
            fact.label.drawnAdvance, layouts.smallMetricsF);
        x += fact.width;
    }
    x = inner.left();
    for (const bool muted : {false, true}) {
        painter->setFont(muted ? layouts.italic : layouts.bold);
        painter->setPen(muted ? placeholder : text);
        for (const Card::Fact& fact : laid.facts) {
            if (fact.muted == muted)
                drawLaid(painter, QRect(x, valueTop, fact.width, layouts.metrics.height()), Qt::AlignLeft, fact.value.text,
                    fact.value.drawnAdvance, muted ? layouts.italicMetricsF : layouts.boldMetricsF);
            // Moves on for facts this pass skips as well, so each value stays under its own label.
            x += fact.width;
        }
        x = inner.left();
    }

    // The promotion row.
    const int rowTop = inner.bottom() - kButtonHeight;
    const bool plainRow = laid.kind == PromotionRow::candidates || laid.kind == PromotionRow::applied;
    painter->setFont(plainRow ? layouts.font : layouts.italic);
    painter->setPen(laid.kind == PromotionRow::applied ? statusForeground(theme, StatusTone::good) : text);
    drawLaid(painter, QRect(inner.left(), rowTop, laid.promotionWidth, kButtonHeight), Qt::AlignLeft | Qt::AlignVCenter,
        laid.promotion, laid.promotion.size().width(), plainRow ? layouts.metricsF : layouts.italicMetricsF);
    painter->setFont(layouts.font);
    painter->setPen(option.palette.color(QPalette::Highlight));
    painter->setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < laid.buttonRects.size(); ++i) {
        // The cached rects are relative to the row's corner, so a card can be painted again at any
        // scroll position without a new layout.
        QRect rect = laid.buttonRects[i].translated(option.rect.topLeft());
        // editorEvent repeats this shift; changing one without the other would leave "Revert"
        // drawn where it cannot be pressed.
        if (laid.kind == PromotionRow::applied)
            rect.moveRight(inner.right());
        painter->drawRoundedRect(rect, 4, 4);
        drawLaid(painter, rect, Qt::AlignCenter, laid.buttons[i].text, laid.buttons[i].drawnAdvance, layouts.metricsF);
    }
    painter->restore();
}

const QPixmap& OverstockCardDelegate::cardShape(const QColor& outline, const QColor& tint, QSize size, qreal ratio) const
{
    // Drawn again only when the card's colours or size change: the two rounded fills
    // are most of what painting a card costs.
    for (const CardShape& shape : shapes_) {
        // The pixel ratio is compared too, since a pixmap made for one screen density would look
        // blurred or oversized on another.
        if (shape.outline == outline.rgba() && shape.tint == tint.rgba() && shape.size == size && shape.ratio == ratio)
            return shape.pixmap;
    }
    // The shapes kept all have one size and ratio, so checking the first is enough. After a resize
    // the old ones are dropped and the list grows only by colour pairs.
    if (!shapes_.isEmpty() && (shapes_.front().size != size || shapes_.front().ratio != ratio))
        shapes_.clear();
    // Two extra pixels hold the edge that reaches past the card. A card of 588 by 126 at ratio 1.5
    // gives 590 by 128 logical and 885 by 192 real pixels.
    QPixmap pixmap((QSizeF(size + QSize(2, 2)) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined contents, and the corners outside the shape must stay
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    overstockCardShape(&painter, size, outline, tint);
    // Painting must end before the pixmap is moved into the list, as a painter may not outlive its
    // device.
    painter.end();
    shapes_.append({outline.rgba(), tint.rgba(), size, ratio, std::move(pixmap)});
    // The reference lasts until the next call that adds or clears shapes, so it should be used at
    // once.
    return shapes_.back().pixmap;
}

QSize OverstockCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kCardHeight};
}

bool OverstockCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Buttons act on release; other events keep the base delegate's handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QStringList buttons = index.data(OverstockCardModel::ButtonsRole).toStringList();
    // Worked out afresh from the model and not from the cached card, so a press does not depend on
    // the row having been laid out. The rects are in the view's coordinates, like the mouse
    // position.
    QList<QRect> rects = buttonRects(option.rect, buttons, QFontMetrics(option.font));
    const bool revert = PromotionRow(index.data(OverstockCardModel::PromotionKindRole).toInt()) == PromotionRow::applied;
    const QRect inner = option.rect.adjusted(kCardMargin + kPadding, 0, -kCardMargin - kPadding, 0);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (revert)
            rects[i].moveRight(inner.right());
        if (rects[i].contains(mouse->position().toPoint())) {
            // Nothing is read from the index after the signal, so a slot may replace the model's
            // lines while handling it.
            emit buttonPressed(index.row(), int(i));
            return true;
        }
    }
    // A release between or beside the buttons is left unhandled.
    return false;
}

} // namespace ravelin::finance_stock
