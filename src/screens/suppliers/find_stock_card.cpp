#include "screens/suppliers/find_stock_card.h"

#include "models/online_store/shopify_product.h"
#include "screens/suppliers/status_colours.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/clamped_label.h"
#include "widgets/icon_pixmaps.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr int kStarSize = 18;
const QString kDot = QStringLiteral("  ·  ");

QColor cardMutedOf(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QLabel* small(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    QFont font = label->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    return label;
}

// The stock badge: its text in the tone on a rounded tint of it, painted rather than
// styled, as a style sheet per card costs more than the rest of the card.
class Badge : public QLabel {
public:
    Badge(const QString& text, const QColor& tone, const QColor& tint, QWidget* parent)
        : QLabel(text, parent), tint_(tint)
    {
        setTextFormat(Qt::PlainText);
        setContentsMargins(6, 2, 6, 2);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, tone);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint_);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor tint_;
};

void colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

QString poundsText(double pounds) { return money::total(pence::fromPounds(pounds)); }

FindStockCard::FindStockCard(const FindStockItem& item, bool expanded, ui::IconPixmaps& icons, QWidget* parent)
    : QWidget(parent), icons_(&icons), item_(item), expanded_(expanded)
{
    setObjectName(QStringLiteral("findStockCard"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    QColor tone = neutralColour(palette());
    QString status = QStringLiteral("Unstocked");
    if (item.status == FindStockStatus::inStock) {
        tone = goodColour(palette());
        status = QStringLiteral("In stock ") + QString::number(item.totalStock);
    } else if (item.status == FindStockStatus::oos) {
        tone = badColour(palette());
        status = QStringLiteral("OOS");
    }
    badge_ = new Badge(status, tone, tintOf(palette(), tone), this);
    badge_->setObjectName(QStringLiteral("stockBadge"));
    QFont badgeFont = badge_->font();
    badgeFont.setWeight(QFont::DemiBold);
    if (badgeFont.pointSizeF() > 0)
        badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.85);
    badge_->setFont(badgeFont);
    top->addWidget(badge_, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto* title = new ui::ClampedLabel(item.title, 2, this);
    title->setObjectName(QStringLiteral("itemTitle"));
    middle->addWidget(title);
    if (item.productType && !item.productType->isEmpty()) {
        QLabel* type = small(*item.productType, this);
        type->setObjectName(QStringLiteral("itemType"));
        colour(type, cardMutedOf(this));
        middle->addWidget(type);
    }
    if (item.shopPrice) {
        QLabel* sells = small(QStringLiteral("Sells ") + poundsText(*item.shopPrice), this);
        sells->setObjectName(QStringLiteral("itemSells"));
        middle->addWidget(sells);
    }
    top->addLayout(middle, 1);

    QLabel* cost = nullptr;
    if (const std::optional<double> best = item.bestBottleCost()) {
        cost = ui::plainLabel(QStringLiteral("from ") + poundsText(*best) + QStringLiteral("/btl"), this);
        QFont font = cost->font();
        font.setWeight(QFont::DemiBold);
        cost->setFont(font);
    } else {
        cost = small(QStringLiteral("No supplier price"), this);
        QFont font = cost->font();
        font.setItalic(true);
        cost->setFont(font);
        colour(cost, cardMutedOf(this));
    }
    cost->setObjectName(QStringLiteral("itemCost"));
    cost->setWordWrap(false);
    top->addWidget(cost, 0, Qt::AlignVCenter);
    if (item.variant) {
        restock_ = new ui::AddToRestockButton(
            item.variant->id, RestockSource::findStock, RestockReason::manual, 0, false, item.title, this);
        top->addWidget(restock_, 0, Qt::AlignVCenter);
    }
    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("expandArrow"));
    arrow->setPixmap(icon(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), cardMutedOf(this), 20));
    top->addWidget(arrow, 0, Qt::AlignVCenter);

    if (!expanded_)
        return;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    column->addWidget(line);
    if (item.offers.isEmpty()) {
        column->addWidget(noOfferNote());
        return;
    }
    for (qsizetype i = 0; i < item.offers.size(); ++i)
        column->addWidget(offerLine(item.offers[i], i == 0));
}

QPixmap FindStockCard::icon(const QString& name, const QColor& colour, int size) const
{
    return icons_->pixmap(name, colour, size, devicePixelRatioF());
}

QWidget* FindStockCard::noOfferNote()
{
    auto* note = new QWidget(this);
    note->setObjectName(QStringLiteral("noOfferNote"));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(note);
    mark->setPixmap(icon(QStringLiteral("info_outline"), cardMutedOf(this), kStarSize));
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* text = small(QStringLiteral("We stock this, but it is not on any supplier price list — so there is no cost "
                                        "or margin to show. Import the supplier's price list, or map it on the "
                                        "supplier's catalogue, to see what it costs."),
        note);
    colour(text, cardMutedOf(this));
    row->addWidget(text, 1);
    return note;
}

QWidget* FindStockCard::offerLine(const SupplierOffer& offer, bool cheapest)
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("offerLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    auto* star = new QLabel(line);
    star->setObjectName(QStringLiteral("cheapestStar"));
    star->setFixedSize(kStarSize, kStarSize);
    if (cheapest)
        star->setPixmap(icon(QStringLiteral("star"), warningColour(palette()), kStarSize));
    else
        star->setObjectName(QStringLiteral("starSpace"));
    row->addWidget(star, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = cheapest ? ui::boldPlainLabel(offer.supplierName, line) : ui::plainLabel(offer.supplierName, line);
    name->setObjectName(QStringLiteral("offerSupplier"));
    texts->addWidget(name);
    QStringList facts{poundsText(offer.bottleCost) + QStringLiteral("/btl")};
    QString casePart = QStringLiteral("case ") + poundsText(offer.casePrice);
    if (offer.packSize)
        casePart += QStringLiteral(" (") + QString::number(*offer.packSize) + u')';
    facts.append(casePart);
    if (offer.rrp)
        facts.append(QStringLiteral("RRP ") + poundsText(*offer.rrp));
    if (offer.supplierCode)
        facts.append(QStringLiteral("code ") + *offer.supplierCode);
    facts.append(QStringLiteral("listed as “") + offer.productName + QStringLiteral("”"));
    QLabel* detail = small(facts.join(kDot), line);
    detail->setObjectName(QStringLiteral("offerFacts"));
    colour(detail, cardMutedOf(this));
    texts->addWidget(detail);
    row->addLayout(texts, 1);

    auto* open = new QPushButton(QStringLiteral("Open"), line);
    open->setObjectName(QStringLiteral("openSupplier"));
    open->setAutoDefault(false);
    const QString supplierId = offer.supplierId;
    connect(open, &QPushButton::clicked, this, [this, supplierId] { emit openSupplierRequested(supplierId); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    open_.append(open);
    return line;
}

void FindStockCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FindStockCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit toggleRequested(item_.key);
    QWidget::mouseReleaseEvent(event);
}

void FindStockCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(4.5, 2.5, -4.5, -2.5), 8, 8);
}

} // namespace ravelin::suppliers
