#include "screens/purchasing/stock_check_delegate.h"

#include "screens/purchasing/stock_check_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTextLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kCellPadding = 6;
const QColor kSkuGrey(0x75, 0x75, 0x75);

// The text on at most two lines of the width, the second ending in an ellipsis when
// the text runs on.
QStringList twoLinesOf(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == 1)
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
        else
            lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

void StockCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != StockCheckModel::ProductColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QRect area = option.rect.adjusted(kCellPadding, 2, -kCellPadding, -2);
    const QFontMetrics metrics(option.font);
    const QStringList title = twoLinesOf(index.data(Qt::DisplayRole).toString(), option.font, area.width());
    painter->save();
    painter->setFont(option.font);
    int y = area.top() + metrics.ascent();
    for (const QString& line : title) {
        painter->drawText(area.left(), y, line);
        y += metrics.lineSpacing();
    }
    const QString sku = index.data(StockCheckModel::SkuRole).toString();
    if (!sku.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        const QFontMetrics smallMetrics(small);
        painter->setFont(small);
        painter->setPen(kSkuGrey);
        painter->drawText(area.left(), y - metrics.ascent() + smallMetrics.ascent(),
            smallMetrics.elidedText(sku, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QWidget* StockCheckDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("stockCountField"));
    field->setAlignment(Qt::AlignCenter);
    field->setPlaceholderText(QStringLiteral("—"));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Whole numbers of 0 or more; nothing else can be typed.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), field));
    connect(field, &QLineEdit::textEdited, this, [this, field] { emit const_cast<StockCheckDelegate*>(this)->commitData(field); });
    return field;
}

void StockCheckDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (field->text() != text)
        field->setText(text);
}

void StockCheckDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

} // namespace ravelin::purchasing
