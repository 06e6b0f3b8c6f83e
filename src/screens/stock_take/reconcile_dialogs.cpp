/*
 * Builds the two dialogs in which quantities are settled before stock is changed: one adjusts
 * final quantities, the other picks uncounted items to zero. Each keeps its own copy of the data,
 * edits only that copy through its buttons or tick boxes, and applies nothing itself. The caller
 * reads quantities() or selected() once the dialog has closed. The edits stay in the members after
 * a cancel too, so the dialog's result has to be checked first.
 */
#include "screens/stock_take/reconcile_dialogs.h"

#include "design/widgets/material_icon.h"
#include "screens/stock_take/ask_question.h"
#include "widgets/plain_label.h"
#include "widgets/literal_text.h"
#include "widgets/elided_label.h"
#include "utils/export_service/document_formats.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::stock_take {

namespace {

// Wrapping is off so that the text stays on one line in its grid cell. The font starts from the
// label's own, so only size and weight differ.
QLabel* sizedLabel(const QString& text, int points, bool bold, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

// The sales are only shown here, not subtracted again: the final quantities arrive already worked
// out and the buttons start from them. Both maps are keyed by variant id.
ReconciliationDialog::ReconciliationDialog(
    QList<StockTakeItem> items, QMap<QString, qint64> sold, QMap<QString, qint64> finalQtys, QWidget* parent)
    : QDialog(parent), qtys_(std::move(finalQtys))
{
    setObjectName(QStringLiteral("reconciliationDialog"));
    setWindowTitle(QStringLiteral("Review reconciliation"));
    auto* column = new QVBoxLayout(this);
    QLabel* intro = ui::plainLabel(QStringLiteral("Sales that occurred after each item was counted have been subtracted. "
                                                  "Adjust individual values if needed."),
        this);
    column->addWidget(intro);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(560);
    auto* table = new QWidget(scroll);
    auto* grid = new QGridLayout(table);
    grid->setColumnStretch(0, 1);
    const QString headings[] = {QStringLiteral("Product"), QStringLiteral("Count"), QStringLiteral("Sold"), QStringLiteral("Final qty")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(sizedLabel(headings[c], 12, true, table), 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    const QColor ink = palette().color(QPalette::ButtonText);
    // Grid row 0 is the headings. Each item takes two grid rows, its cells and the line under
    // them, so items sit on rows 1, 3, 5 and so on.
    int r = 1;
    for (const StockTakeItem& item : items) {
        auto* product = new QWidget(table);
        auto* productColumn = new QVBoxLayout(product);
        productColumn->setContentsMargins(0, 0, 0, 0);
        // One line cut with an ellipsis; the size too where another row is of the same product.
        const bool shared = std::count_if(items.begin(), items.end(),
                                [&](const StockTakeItem& other) { return other.productId == item.productId; })
            > 1;
        auto* title = new ui::ElidedLabel(
            shared ? itemLabel(item.productTitle, item.variantTitle) : item.productTitle, product);
        title->setObjectName(QStringLiteral("productTitle"));
        QFont titleFont = title->font();
        titleFont.setPointSize(12);
        title->setFont(titleFont);
        productColumn->addWidget(title);
        if (item.countedAt)
            productColumn->addWidget(
                sizedLabel(QStringLiteral("Counted ") + item.countedAt->toLocalTime().toString(QStringLiteral("HH:mm")), 9, false, product));
        grid->addWidget(product, r, 0);
        grid->addWidget(sizedLabel(QString::number(item.countedQty.value_or(0)), 12, false, table), r, 1, Qt::AlignHCenter);
        // A variant with no entry in the sales map reads as 0 sold and keeps the plain colour.
        const qint64 soldQty = sold.value(item.variantId, 0);
        QLabel* soldLabel = sizedLabel(QString::number(soldQty), 12, false, table);
        soldLabel->setObjectName(QStringLiteral("sold"));
        if (soldQty >= 1)
            soldLabel->setStyleSheet(QStringLiteral("color: #FF9800;"));
        grid->addWidget(soldLabel, r, 2, Qt::AlignHCenter);
        auto* stepper = new QHBoxLayout;
        auto* minus = new QPushButton(table);
        minus->setObjectName(QStringLiteral("finalMinus"));
        minus->setIcon(ui::materialIcon(QStringLiteral("remove"), ink, 18));
        // Push buttons in a dialog are auto-default, so Enter would press the focused one; with
        // that off, Enter does not change a quantity.
        minus->setAutoDefault(false);
        QLabel* value = sizedLabel(QString(), 13, true, table);
        value->setObjectName(QStringLiteral("finalQty"));
        value->setFixedWidth(36);
        value->setAlignment(Qt::AlignCenter);
        auto* plus = new QPushButton(table);
        plus->setObjectName(QStringLiteral("finalPlus"));
        plus->setIcon(ui::materialIcon(QStringLiteral("add"), ink, 18));
        plus->setAutoDefault(false);
        // Copied, because the handlers below run after the constructor has ended and its items
        // parameter is gone.
        const QString id = item.variantId;
        // value() reads a missing id as 0 without adding it, so a variant absent from finalQtys
        // shows 0 and enters quantities() only once a button is pressed.
        const auto redraw = [this, id, value, minus] {
            value->setText(QString::number(qtys_.value(id)));
            minus->setEnabled(qtys_.value(id) >= 1);
        };
        // The disabled button and this floor both keep the quantity from going below 0: a press at
        // 1 gives 0, which then disables minus.
        connect(minus, &QPushButton::clicked, this, [this, id, redraw] {
            qtys_[id] = std::max<qint64>(0, qtys_.value(id) - 1);
            redraw();
        });
        connect(plus, &QPushButton::clicked, this, [this, id, redraw] {
            qtys_[id] = qtys_.value(id) + 1;
            redraw();
        });
        redraw();
        stepper->addWidget(minus);
        stepper->addWidget(value);
        stepper->addWidget(plus);
        grid->addLayout(stepper, r, 3);
        auto* divider = new QFrame(table);
        divider->setFrameShape(QFrame::HLine);
        grid->addWidget(divider, r + 1, 0, 1, 4);
        r += 2;
    }
    scroll->setWidget(table);
    column->addWidget(scroll, 1);
    auto* confirm = addCancelAndConfirm(this, column, QStringLiteral("Confirm & Apply"));
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

ZeroReviewSheet::ZeroReviewSheet(QList<StockTakeItem> items, QWidget* parent) : QDialog(parent), items_(std::move(items))
{
    setObjectName(QStringLiteral("zeroReviewSheet"));
    setWindowTitle(QStringLiteral("Uncounted items \u2014 set to zero?"));
    // Each item starts out selected. The set is filled here because the boxes are ticked before
    // their signal is connected, so those first ticks do not reach the handler.
    for (const StockTakeItem& item : items_)
        selected_.insert(item.variantId);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(ui::boldPlainLabel(QStringLiteral("Uncounted items \u2014 set to zero?"), this));
    titles->addWidget(ui::plainLabel(QStringLiteral("Tick to zero in Shopify. Untick to leave unchanged."), this));
    top->addLayout(titles, 1);
    auto* all = new QPushButton(QStringLiteral("All"), this);
    all->setAutoDefault(false);
    auto* none = new QPushButton(QStringLiteral("None"), this);
    none->setAutoDefault(false);
    top->addWidget(all);
    top->addWidget(none);
    column->addLayout(top);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    for (const StockTakeItem& item : items_) {
        auto* row = new QHBoxLayout;
        auto* box = new QCheckBox(list);
        box->setChecked(true);
        const QString id = item.variantId;
        // The handler's redraw() writes to total_, which is made further down, so no box may be
        // toggled between this connection and that point.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                selected_.insert(id);
            else
                selected_.remove(id);
            redraw();
        });
        boxes_.append(box);
        row->addWidget(box);
        auto* texts = new QVBoxLayout;
        texts->addWidget(ui::plainLabel(item.productTitle, list));
        QStringList under;
        // Shopify gives the single variant of a product without options the name "Default Title",
        // which tells the reader nothing. With neither a variant name nor a SKU, the second line
        // is left out.
        if (!item.variantTitle.isEmpty() && item.variantTitle != QLatin1String("Default Title"))
            under.append(item.variantTitle);
        if (item.sku && !item.sku->isEmpty())
            under.append(*item.sku);
        if (!under.isEmpty())
            texts->addWidget(ui::plainLabel(under.join(QStringLiteral(" \u00B7 ")), list));
        row->addLayout(texts, 1);
        row->addWidget(ui::plainLabel(QStringLiteral("Qty: ") + QString::number(item.expectedQty), list));
        rows->addLayout(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    total_ = ui::plainLabel(QString(), this);
    total_->setObjectName(QStringLiteral("zeroTotal"));
    bottom->addWidget(total_, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    // Qt takes a lone ampersand in button text as the mark of a shortcut key, so the text goes
    // through literalText to show as written.
    auto* apply = new QPushButton(ui::literalText(QStringLiteral("Apply & Close")), this);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(apply);
    column->addLayout(bottom);
    // setChecked emits toggled only for a box whose state changes, so All and None update
    // selected_ and the total through the same handler as a click.
    const auto tickAll = [this](bool on) {
        for (QCheckBox* box : boxes_)
            box->setChecked(on);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    // The sheet takes the parent's width and three quarters of its window's height: a window 800
    // high gives a sheet 600 high.
    if (parent)
        resize(parent->width(), parent->window()->height() * 3 / 4);
    redraw();
}

void ZeroReviewSheet::redraw()
{
    // Unticking 2 of 10 items makes this read "8 of 10".
    total_->setText(QStringLiteral("%1 of %2 items will be zeroed").arg(selected_.size()).arg(items_.size()));
}

} // namespace ravelin::stock_take
