/*
 * Draws one draft order as a card and turns the user's choices into signals. Everything is built
 * once in the constructor from the card's own copy of the tab, so a changed tab needs a new card.
 * The menu entries, the Pay button and a click on the card's own area each emit a signal and alter
 * nothing themselves; acting on them is left to the owner. lineTexts reads the drawn rows back
 * through the object name that the constructor gives them.
 */
#include "screens/pos/bar_tab_card.h"

#include "design/widgets/material_icon.h"
#include "screens/bar/write_off_dialog.h"
#include "services/bar/bar_tab_lines.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

QFrame* tabCardDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

// The parameter is moved into tab_, so the body must read tab_ and not tab.
BarTabCard::BarTabCard(DraftOrder tab, bool stacked, QWidget* parent) : QFrame(parent), tab_(std::move(tab))
{
    setObjectName(QStringLiteral("barTabCard"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("local_bar"), 18, palette().color(QPalette::WindowText)));
    top->addWidget(icon);
    QLabel* name = ui::boldPlainLabel(bar::WriteOffDialog::tabLabel(tab_), this);
    name->setObjectName(QStringLiteral("barTabCardName"));
    name->setWordWrap(false);
    // With its width hint ignored, a long name cannot widen the card; it takes the space the icon
    // and menu button leave and is cut off there.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("barTabCardMenu"));
    more->setIcon(ui::materialIcon(QStringLiteral("more_vert"), palette().color(QPalette::ButtonText), 18));
    more->setToolTip(QStringLiteral("More"));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    // The tool button owns the menu, since setMenu alone does not take ownership.
    menu_ = new QMenu(more);
    connect(menu_->addAction(QStringLiteral("Transfer to POS")), &QAction::triggered, this, &BarTabCard::transferRequested);
    connect(menu_->addAction(QStringLiteral("Close \u2014 paid on Shopify POS (\u00A30)")), &QAction::triggered, this,
        &BarTabCard::closePaidRequested);
    connect(menu_->addAction(QStringLiteral("Write off\u2026")), &QAction::triggered, this, &BarTabCard::writeOffRequested);
    more->setMenu(menu_);
    top->addWidget(more);
    column->addLayout(top);
    column->addWidget(tabCardDivider(this));

    auto* lines = new QWidget(this);
    auto* rows = new QVBoxLayout(lines);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    if (tab_.lineItems.isEmpty()) {
        QLabel* empty = ui::plainLabel(QStringLiteral("Empty"), lines);
        QPalette grey = empty->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        empty->setPalette(grey);
        rows->addWidget(empty);
    }
    for (const DraftOrderLineItem& line : tab_.lineItems) {
        auto* row = new QWidget(lines);
        row->setObjectName(QStringLiteral("barTabCardLine"));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->addWidget(ui::plainLabel(QStringLiteral("%1\u00D7").arg(line.quantity), row));
        QLabel* title = ui::plainLabel(withoutBarName(line.title), row);
        title->setWordWrap(false);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        cells->addWidget(title, 1);
        cells->addWidget(ui::plainLabel(money::total(lineValuePence(line.quantity, line.price)), row));
        rows->addWidget(row);
    }
    // In a grid the rows must not set the card's height. Ignoring their height hint, together with
    // the stretch of 1 below, gives them just the space left between header and foot, and rows
    // beyond it are clipped. A stacked card keeps the hint and grows with its lines.
    if (!stacked)
        lines->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    column->addWidget(lines, stacked ? 0 : 1);
    column->addWidget(tabCardDivider(this));

    auto* foot = new QHBoxLayout;
    QLabel* total = ui::boldPlainLabel(money::total(pence::fromPounds(tab_.totalPrice)), this);
    total->setObjectName(QStringLiteral("barTabCardTotal"));
    foot->addWidget(total, 1);
    // An empty tab gets no Pay button, so pay_ stays null and callers of payButton() must check
    // for that.
    if (!tab_.lineItems.isEmpty()) {
        pay_ = new QPushButton(QStringLiteral("Pay"), this);
        pay_->setObjectName(QStringLiteral("barTabCardPay"));
        connect(pay_, &QPushButton::clicked, this, &BarTabCard::payRequested);
        foot->addWidget(pay_);
    }
    column->addLayout(foot);
}

QStringList BarTabCard::lineTexts() const
{
    QStringList out;
    // Both searches give children in the order they were added, so the rows follow the tab's lines
    // and the labels in each run quantity, title, value. The object name leaves out the "Empty"
    // label, so an empty tab gives an empty list.
    for (QWidget* row : findChildren<QWidget*>(QStringLiteral("barTabCardLine"))) {
        QStringList parts;
        for (QLabel* label : row->findChildren<QLabel*>())
            parts.append(label->text());
        out.append(parts.join(u' '));
    }
    return out;
}

void BarTabCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The position and rect() are both in the card's own coordinates. Letting go outside the card
    // after pressing on it therefore opens nothing, which lets the user back out of a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openRequested();
}

} // namespace ravelin::pos
