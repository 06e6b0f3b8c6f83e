/*
 * Turns one restock line into the texts, amounts and widgets that show it. The amounts go through
 * the same order line that a draft order is made from, so the figures on screen and in the order
 * come from one calculation. A row is built once from its line and is not updated afterwards: its
 * buttons call the RestockLineActions with the line's id, and a changed line is shown by building
 * a new row. Supplier offers add the price warning, the expand arrow and, while expanded, the rows
 * below.
 */
#include "screens/restock/restock_list_rows.h"

#include "design/widgets/material_icon.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/purchasing/reorder_cart_summary.h"
#include "widgets/clamped_label.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::restock {

namespace {

constexpr int kIconSize = 18;
// A fixed width keeps the minus and plus buttons in the same place from row to row, whatever the
// quantity's text.
constexpr int kQtyWidth = 96;
const QString kDot = QStringLiteral("  ·  ");
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xEF, 0x6C, 0x00);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kAmber(0xFF, 0xA0, 0x00);

struct ReasonLook {
    QColor colour;
    const char* icon;
};

// The colour serves the chip twice, as its text and, thinned out, as its background.
ReasonLook lookOf(RestockReason reason)
{
    switch (reason) {
    case RestockReason::soldOut:
        return {kRed, "error"};
    case RestockReason::soldRecently:
        return {kOrange, "trending_down"};
    case RestockReason::belowMinStock:
        return {kBlue, "low_priority"};
    case RestockReason::manual:
        return {kGrey, "touch_app"};
    case RestockReason::picking:
        return {kTeal, "inventory_2"};
    }
    // Reached only by a value outside the enum, which then looks like a manual line.
    return {kGrey, "touch_app"};
}

// The icon is painted in the parent's colour at the time of the call, so it does not follow a
// later palette change by itself.
QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), kIconSize + 2));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QLabel* muted(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    QPalette palette = label->palette();
    // Only the text colour is replaced in the label's own palette, and it is taken from the parent
    // so that it suits the current theme.
    palette.setColor(QPalette::WindowText, parent->palette().color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

QString lineTitle(const RestockItem& line)
{
    return line.variantTitle ? line.productTitle + QStringLiteral(" — ") + *line.variantTitle : line.productTitle;
}

} // namespace

QString restockPounds(double pounds) { return money::total(pence::fromPounds(pounds)); }

// Maps a list line onto an order line. casesOrdered takes the quantity in either basis, and the
// pack size carries the difference: 6 bottles become 6 packs of 1, while 6 cases of 12 become 6
// packs of 12. A missing price becomes 0 and a missing pack size 1.
SupplierOrderLine restockOrderLine(const RestockItem& line)
{
    SupplierOrderLine out;
    out.shopifyVariantId = line.variantId;
    out.productName = line.productTitle;
    out.variantTitle = line.variantTitle;
    out.supplierCode = line.supplierCode;
    out.casesOrdered = int(line.qty);
    out.unitPrice = line.unitPrice.value_or(0);
    out.packSize = line.orderByBottle ? 1 : line.packSize.value_or(1);
    return out;
}

qint64 restockLinePence(const RestockItem& line)
{
    // Going through restockOrderLine() keeps the pack size rule in one place. A line without a
    // price adds 0 to the totals.
    return line.unitPrice ? cartLineSubtotal(restockOrderLine(line)) : 0;
}

qint64 restockTotalPence(const QList<RestockItem>& lines)
{
    // The sum is kept in whole pence, so no fractions build up from line to line. An empty list
    // gives 0, which the screen takes as no total to show.
    qint64 total = 0;
    for (const RestockItem& line : lines)
        total = pence::add(total, restockLinePence(line));
    return total;
}

QString reasonShortText(RestockReason reason)
{
    switch (reason) {
    case RestockReason::soldOut:
        return QStringLiteral("Sold out");
    case RestockReason::soldRecently:
        return QStringLiteral("Sold recently");
    case RestockReason::belowMinStock:
        return QStringLiteral("Below min stock");
    case RestockReason::manual:
        return QStringLiteral("Added manually");
    case RestockReason::picking:
        return QStringLiteral("Added while picking");
    }
    return {};
}

QString reasonTooltip(RestockReason reason)
{
    switch (reason) {
    case RestockReason::soldOut:
        return QStringLiteral("Sold in the window and there is none left at any location.");
    case RestockReason::soldRecently:
        return QStringLiteral("Sold in the window and total stock is below the reorder threshold.");
    case RestockReason::belowMinStock:
        return QStringLiteral("Total stock is at or below its reorder threshold.");
    case RestockReason::manual:
        return QStringLiteral("Added by hand.");
    case RestockReason::picking:
        return QStringLiteral("Added while picking an order.");
    }
    return {};
}

// Builds the facts in a fixed order and leaves out those that do not apply. With stock 2,
// threshold 6, 4 sold and no price it reads "stock 2 / min 6  ·  sold 4".
QString lineFacts(const RestockItem& line)
{
    QStringList facts{QStringLiteral("stock %1 / min %2").arg(line.stockAtAdd).arg(line.thresholdAtAdd)};
    if (line.soldQty > 0)
        facts.append(QStringLiteral("sold %1").arg(line.soldQty));
    if (line.unitPrice) {
        facts.append(restockPounds(*line.unitPrice) + (line.orderByBottle ? QStringLiteral("/btl") : QStringLiteral("/case")));
        facts.append(QStringLiteral("total ") + money::total(restockLinePence(line)));
    }
    // The suggestion appears only where a typed quantity departs from it: 6 typed against 8
    // suggested adds "suggested 8", while 8 typed against 8 adds nothing.
    if (line.qtyEdited && line.qty != line.suggestedQty)
        facts.append(QStringLiteral("suggested %1").arg(line.suggestedQty));
    return facts.join(kDot);
}

// Builds the whole row in one pass. The id and the actions are copied into members because the
// click handlers outlive the arguments. A row without offers is not tappable, has no arrow and
// cannot expand.
RestockLineRow::RestockLineRow(const RestockItem& line, const QList<SupplierOffer>& offers, bool duplicated,
    bool expanded, const RestockLineActions& actions, QWidget* parent)
    : QFrame(parent), id_(line.id), tappable_(!offers.isEmpty()), actions_(actions)
{
    setObjectName(QStringLiteral("restockLineRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 8, 6);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    auto* title = new ui::ClampedLabel(lineTitle(line), 2, this);
    title->setObjectName(QStringLiteral("lineTitle"));
    titleRow->addWidget(title, 1);
    const ReasonLook look = lookOf(line.reason);
    reason_ = ui::plainLabel(reasonShortText(line.reason), this);
    reason_->setObjectName(QStringLiteral("reasonChip"));
    reason_->setWordWrap(false);
    reason_->setToolTip(reasonTooltip(line.reason));
    QColor tint = look.colour;
    tint.setAlphaF(0.14f);
    // The background needs HexArgb, as the plain name() leaves out the alpha and would paint a
    // solid chip in the text's own colour.
    reason_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 1px 6px; }")
                               .arg(look.colour.name(), tint.name(QColor::HexArgb)));
    titleRow->addWidget(reason_, 0, Qt::AlignTop);
    texts->addLayout(titleRow);
    facts_ = muted(lineFacts(line), this);
    facts_->setObjectName(QStringLiteral("lineFacts"));
    texts->addWidget(facts_);

    // Without a dearer price this block is skipped and switch_ stays null, which switchButton()
    // passes on to its callers.
    if (const std::optional<DearerThanCheapest> dearer = dearerThanCheapest(offers, line.supplierId)) {
        auto* warning = new QHBoxLayout;
        auto* icon = new QLabel(this);
        icon->setPixmap(ui::materialIcon(QStringLiteral("info"), kAmber, kIconSize).pixmap(kIconSize, kIconSize));
        warning->addWidget(icon);
        QLabel* text = ui::plainLabel(
            restockPounds(dearer->difference) + QStringLiteral("/btl dearer than ") + dearer->cheapest.supplierName,
            this);
        text->setObjectName(QStringLiteral("dearerWarning"));
        warning->addWidget(text, 1);
        switch_ = new QPushButton(QStringLiteral("Switch"), this);
        switch_->setAutoDefault(false);
        // The id is copied out because dearer ends with this block, long before the button can be
        // clicked.
        const QString cheapest = dearer->cheapest.supplierId;
        connect(switch_, &QPushButton::clicked, this, [this, cheapest] { actions_.changeSupplier(id_, cheapest); });
        warning->addWidget(switch_);
        texts->addLayout(warning);
    }
    // The row cannot tell this by itself, so the caller counts the variant over the whole list and
    // passes the answer in.
    if (duplicated) {
        QLabel* note = muted(
            QStringLiteral("Also on this list from another supplier — a split order, or a duplicate to remove."), this);
        note->setObjectName(QStringLiteral("duplicateNote"));
        QFont font = note->font();
        font.setItalic(true);
        note->setFont(font);
        texts->addWidget(note);
    }
    top->addLayout(texts, 1);

    // The buttons ask for an absolute quantity, worked out from the one this row was built with:
    // at 3 they ask for 2 and 4. The row sets no lower limit, so at 1 the minus button asks for 0.
    const qint64 qty = line.qty;
    minus_ = iconButton(QStringLiteral("remove"), QStringLiteral("One fewer"), this);
    connect(minus_, &QToolButton::clicked, this, [this, qty] { actions_.setQty(id_, qty - 1); });
    top->addWidget(minus_);
    qty_ = ui::boldPlainLabel(line.qtyLabel(), this);
    qty_->setObjectName(QStringLiteral("lineQty"));
    qty_->setWordWrap(false);
    qty_->setAlignment(Qt::AlignCenter);
    qty_->setFixedWidth(kQtyWidth);
    top->addWidget(qty_);
    plus_ = iconButton(QStringLiteral("add"), QStringLiteral("One more"), this);
    connect(plus_, &QToolButton::clicked, this, [this, qty] { actions_.setQty(id_, qty + 1); });
    top->addWidget(plus_);
    remove_ = iconButton(QStringLiteral("delete_outline"), QStringLiteral("Remove from the list"), this);
    connect(remove_, &QToolButton::clicked, this, [this] { actions_.remove(id_); });
    top->addWidget(remove_);
    if (tappable_) {
        auto* arrow = new QLabel(this);
        arrow->setObjectName(QStringLiteral("expandArrow"));
        arrow->setPixmap(ui::materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
            palette().color(QPalette::PlaceholderText), 20)
                             .pixmap(20, 20));
        top->addWidget(arrow);
        setCursor(Qt::PointingHandCursor);
    }
    // The offers were needed above for the warning and the arrow even when the row is collapsed.
    // From here on they are only listed.
    if (!expanded || offers.isEmpty())
        return;
    const QList<SupplierOffer> sorted = sortOffers(offers);
    // The star relies on sortOffers() putting the cheapest offer first, and it is matched by
    // supplier.
    for (const SupplierOffer& offer : sorted)
        column->addWidget(offerRow(line, offer, offer.supplierId == sorted.front().supplierId));
}

// Builds one offer below the line. An offer from the line's own supplier gets a "Chosen" chip, and
// another supplier's gets a button that asks for the change.
QWidget* RestockLineRow::offerRow(const RestockItem& line, const SupplierOffer& offer, bool cheapest)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("offerRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 0, 0);
    auto* star = new QLabel(row);
    // The label keeps its size even without a star, so the supplier names line up.
    star->setFixedSize(kIconSize, kIconSize);
    if (cheapest) {
        star->setObjectName(QStringLiteral("cheapestStar"));
        star->setPixmap(ui::materialIcon(QStringLiteral("star"), kAmber, kIconSize).pixmap(kIconSize, kIconSize));
    }
    layout->addWidget(star, 0, Qt::AlignTop);
    // supplierId is optional on the line. Without one it equals no offer's supplier, so each offer
    // gets the "Use this" button.
    const bool own = line.supplierId == offer.supplierId;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = cheapest || own ? ui::boldPlainLabel(offer.supplierName, row) : ui::plainLabel(offer.supplierName, row);
    name->setObjectName(QStringLiteral("offerSupplier"));
    texts->addWidget(name);
    QString detail = restockPounds(offer.bottleCost) + QStringLiteral("/btl") + kDot + QStringLiteral("case ")
        + restockPounds(offer.casePrice);
    if (offer.packSize)
        detail += QStringLiteral(" (") + QString::number(*offer.packSize) + u')';
    if (offer.supplierCode)
        detail += kDot + QStringLiteral("code ") + *offer.supplierCode;
    QLabel* facts = muted(detail, row);
    facts->setObjectName(QStringLiteral("offerFacts"));
    texts->addWidget(facts);
    layout->addLayout(texts, 1);
    if (own) {
        QLabel* chosen = ui::plainLabel(QStringLiteral("Chosen"), row);
        chosen->setObjectName(QStringLiteral("chosenChip"));
        chosen->setWordWrap(false);
        layout->addWidget(chosen);
    } else {
        auto* use = new QPushButton(QStringLiteral("Use this"), row);
        use->setObjectName(QStringLiteral("useOffer"));
        use->setAutoDefault(false);
        const QString supplierId = offer.supplierId;
        connect(use, &QPushButton::clicked, this, [this, supplierId] { actions_.changeSupplier(id_, supplierId); });
        layout->addWidget(use);
    }
    return row;
}

// QWidget ignores a press by default, which would hand it to the parent together with the release
// that follows. Accepting it brings the release to this row.
void RestockLineRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The tap counts on release and only inside the row, so dragging off before letting go cancels it.
// The row is still used after toggle() returns, so that action must not delete it at once.
// RestockListScreen queues the toggle for this reason.
void RestockLineRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        actions_.toggle(id_);
    QFrame::mouseReleaseEvent(event);
}

} // namespace ravelin::restock
