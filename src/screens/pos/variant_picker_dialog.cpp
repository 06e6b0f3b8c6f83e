/*
 * Shows the variants in a list whose rows are painted by a delegate, and passes the one tapped to
 * a callback. The constructor makes one list item per choice in the given order, so a row number
 * doubles as an index into choices_. A tap leads to choose(), which closes the dialog before it
 * runs the callback; cancelling never reaches the callback.
 */
#include "screens/pos/variant_picker_dialog.h"

#include "models/online_store/shopify_order.h"
#include "screens/pos/till_dialog_parts.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/dialog_title.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// The price travels beside the title under its own role, so the delegate can draw the two apart.
constexpr int kPriceRole = Qt::UserRole + 1;

// A dense row: the variant's title, and at the end its price in bold in the primary
// colour, both drawn as plain text.
class VariantRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // One line of text plus 16 pixels, 8 above and 8 below, since paint() centres the text
        // vertically.
        return {option.rect.width(), option.fontMetrics.height() + 16};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With the text cleared, the style draws just the row's background and states; the title
        // and price are painted over it below.
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);

        const QRect area = option.rect.adjusted(12, 0, -12, 0);
        QFont bold = option.font;
        bold.setBold(true);
        const QString price = index.data(kPriceRole).toString();
        // The price is measured first, in bold, because the title gets what is left. In a row 380
        // wide the area is 356; a price 40 wide leaves 304 for the title, which is elided beyond
        // that.
        const int priceWidth = QFontMetrics(bold).horizontalAdvance(price);
        painter->save();
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Highlight));
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, price);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect titleArea = area.adjusted(0, 0, -(priceWidth + 12), 0);
        painter->drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleArea.width()));
        painter->restore();
    }
};

} // namespace

VariantPickerDialog::VariantPickerDialog(
    const QString& title, VariantChoices choices, PickAction pick, QWidget* parent)
    : QDialog(parent), choices_(std::move(choices)), pick_(std::move(pick))
{
    setObjectName(QStringLiteral("variantPickerDialog"));
    setWindowTitle(title);
    setMaximumSize(380, 480);
    auto* column = new QVBoxLayout(this);
    QLabel* heading = ui::dialogTitle(title, this);
    column->addWidget(heading);
    column->addWidget(divider(this));

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("variantList"));
    list_->setItemDelegate(new VariantRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    for (const VariantChoice& choice : choices_) {
        // Rows must stay in the order of choices_; sorting the list would make choose() pick the
        // wrong variant.
        auto* item = new QListWidgetItem(choice.variant.title, list_);
        item->setData(kPriceRole, priceText(choice.variant));
    }
    column->addWidget(list_, 1);
    cancel_ = addCancelRow(column, this);

    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // Takes the height the content asks for, up to the same 480 limit as the maximum size.
    resize(380, std::min(480, sizeHint().height()));
}

QString VariantPickerDialog::priceText(const ProductVariant& variant)
{
    return money::pounds(pence::fromPounds(poundsOf(variant.price)));
}

void VariantPickerDialog::choose(int row)
{
    if (row < 0 || row >= choices_.size())
        return;
    // The choice and the action are copied before accept(), so the callback does not rely on
    // members of a dialog that is closing and may delete itself.
    const VariantChoice chosen = choices_[row];
    const PickAction action = pick_;
    accept();
    if (action)
        action(chosen);
}

VariantPickerDialog* openVariantPicker(
    const QString& title, VariantChoices choices, VariantPickerDialog::PickAction pick, QWidget* parent)
{
    auto* dialog = new VariantPickerDialog(title, std::move(choices), std::move(pick), parent);
    // The returned pointer is good only until the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace ravelin::pos
