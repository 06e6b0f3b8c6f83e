/*
 * Shows the products that lack a cost as list rows with a cost field and buttons to copy the name,
 * save, or use a suggested cost. The model holds the items and, by variant id, what has been
 * typed, what is being saved and what has been saved. The delegate paints the buttons rather than
 * creating widgets, and editorEvent tests clicks against the same rectangles. Nothing here saves a
 * cost: the delegate sends costEntered or buttonPressed, and the outcome comes back through
 * setSaving and markSaved.
 */
#include "screens/finance/stock/missing_cost_rows.h"

#include "platform/value_releaser.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace ravelin::finance_stock {

namespace {

constexpr int kRowPadding = 8;
constexpr int kControlHeight = 24;
constexpr int kFieldWidth = 140;

QString missingMoney(double pounds) { return money::total(pence::fromPounds(pounds)); }

// Where the painted controls of one row lie, in the same coordinates as the row's rectangle. The
// use rectangle stays null when the row has no suggested cost to offer.
struct MissingRowRects {
    QRect copy;
    QRect field;
    QRect save;
    QRect use;
};

// The one source of the row's geometry for painting, for placing the editor and for testing
// clicks. Callers have to pass the metrics of the same font and the same button text, or a click
// would miss the button as drawn.
MissingRowRects missingRowRects(const QRect& row, const QFontMetrics& metrics, const QString& useText)
{
    const QRect inner = row.adjusted(kRowPadding, kRowPadding / 2, -kRowPadding, -kRowPadding / 2);
    MissingRowRects rects;
    const int copyWidth = metrics.horizontalAdvance(QStringLiteral("Copy name")) + 2 * kRowPadding;
    // The 24 pixels kept free at the right are for the tick of a saved row, which paint draws 4
    // pixels after this rectangle and 20 wide.
    rects.copy = QRect(inner.right() - copyWidth - 24, inner.top(), copyWidth, metrics.height() + 4);
    // The controls hang from the bottom of the row. A row from 0 that is 80 high has its inner
    // bottom at 75, so they cover 51 to 74.
    const int bottom = inner.bottom() - kControlHeight;
    rects.field = QRect(inner.left(), bottom, kFieldWidth, kControlHeight);
    const int saveWidth = metrics.horizontalAdvance(QStringLiteral("Save")) + 2 * kRowPadding;
    rects.save = QRect(rects.field.right() + kRowPadding, bottom, saveWidth, kControlHeight);
    if (!useText.isEmpty()) {
        const int useWidth = metrics.horizontalAdvance(useText) + 2 * kRowPadding;
        rects.use = QRect(inner.right() - useWidth, bottom, useWidth, kControlHeight);
    }
    return rects;
}

} // namespace

MissingCostRowModel::MissingCostRowModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent)
    : QAbstractListModel(parent), releaser_(std::move(releaser))
{
}

// Replaces the rows in one reset. Typed, saving and saved marks are kept, so a variant that is in
// the new list too still shows them.
void MissingCostRowModel::setItems(QList<MissingCostItem> items, QString barName)
{
    beginResetModel();
    QList<MissingCostItem> replaced = std::exchange(items_, std::move(items));
    barName_ = std::move(barName);
    endResetModel();
    // Handed over only after the reset has ended, when the model no longer holds the old items.
    // The releaser is used without a check, so it must not be null.
    releaser_->release(std::move(replaced));
}

// A plain search from the top: the first row with the id wins, and -1 means that it isn't in the
// list.
int MissingCostRowModel::rowOf(const QString& variantId) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].variantId() == variantId)
            return int(i);
    }
    return -1;
}

void MissingCostRowModel::changed(const QString& variantId)
{
    const int row = rowOf(variantId);
    // An id that has left the list sends no signal, so a save may finish after the rows were
    // replaced. Without a list of roles, the signal tells views to read all of them again.
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// The mark also decides whether the row can be edited and which buttons respond, so it has to be
// taken off after a failed save too.
void MissingCostRowModel::setSaving(const QString& variantId, bool saving)
{
    if (saving)
        saving_.insert(variantId);
    else
        saving_.remove(variantId);
    changed(variantId);
}

void MissingCostRowModel::markSaved(const QString& variantId)
{
    saved_.insert(variantId);
    // With the typed text gone, the field shows its placeholder again. The saving mark isn't
    // touched here and needs its own setSaving call.
    typed_.remove(variantId);
    changed(variantId);
}

// The cost behind the use button. It tries the supplier's cost first and the estimate second, the
// same order as UseButtonRole, so the amount used is the one the button offers. The row must
// exist.
std::optional<double> MissingCostRowModel::useCost(int row) const
{
    const MissingCostItem& item = items_.at(row);
    if (item.fixable())
        return item.supplierCost;
    if (const std::optional<double> estimate = item.estimatedCost())
        return std::round(*estimate * 100) / 100;
    return std::nullopt;
}

int MissingCostRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

Qt::ItemFlags MissingCostRowModel::flags(const QModelIndex& index) const
{
    // Rows are enabled but not selectable, and they lose the editable flag while their cost is
    // being saved, so the text can't change in the middle of a save.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.isValid() && !saving_.contains(items_.at(index.row()).variantId()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool MissingCostRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Kept as the raw text, with no check that it is a number; whoever handles the save has to
    // parse it. Storing it by variant id rather than by row lets it survive a new order of the
    // items.
    typed_.insert(items_.at(index.row()).variantId(), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant MissingCostRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return {};
    const MissingCostItem& item = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.displayTitle();
    case Qt::EditRole:
        return typed_.value(item.variantId());
    case FactsRole: {
        QStringList facts{missingCostReasonLabel(item.reason), QStringLiteral("stock %1").arg(item.stock)};
        // Unknown sales count as 0 and are left out like real zeros. Reaching 1 proves that the
        // value is there, so it can be read on the next line.
        if (item.unitsSold.value_or(0) >= 1)
            facts.append(QStringLiteral("sold %1").arg(*item.unitsSold));
        if (item.sellPrice)
            facts.append(QStringLiteral("sells ") + missingMoney(*item.sellPrice));
        if (item.sku() && !item.sku()->isEmpty())
            facts.append(*item.sku());
        if (item.bar)
            facts.append(barName_);
        if (const std::optional<double> estimate = item.estimatedCost())
            facts.append(QStringLiteral("est. cost ") + missingMoney(*estimate));
        return facts;
    }
    case EstimateTipRole:
        return item.bar ? barName_ + QStringLiteral(": the measure price scaled back up to the bottle retail, then divided by "
                                                    "the shots a bottle pours — the reverse of how the bar is priced. A guide "
                                                    "only: worked back from the shelf price, not what you paid.")
                        : QStringLiteral("Estimated from the selling price (÷ 1.44). A guide only — it is worked back from "
                                         "the shelf price, not what you paid.");
    case Qt::ToolTipRole:
        // The tip explains an estimate, so a row without one gets no tip. EstimateTipRole itself
        // doesn't check this.
        return item.estimatedCost() ? data(index, EstimateTipRole) : QVariant();
    case UseButtonRole:
        // The supplier's cost is read without a check, relying on fixable() being true only when
        // there is one.
        if (item.fixable())
            return QStringLiteral("Use ") + missingMoney(*item.supplierCost)
                + (item.supplierName ? QStringLiteral(" · ") + *item.supplierName : QString());
        if (const std::optional<double> estimate = item.estimatedCost())
            return QStringLiteral("Use est. ") + missingMoney(*estimate);
        return QString();
    case SavedRole:
        return saved_.contains(item.variantId());
    case SavingRole:
        return saving_.contains(item.variantId());
    default:
        return {};
    }
}

void MissingCostRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const bool saved = index.data(MissingCostRowModel::SavedRole).toBool();
    const bool saving = index.data(MissingCostRowModel::SavingRole).toBool();
    // Fades everything painted after this point. It is only a look: editorEvent doesn't ask for
    // the saved mark.
    if (saved)
        painter->setOpacity(0.5);
    const QFontMetrics metrics(option.font);
    // No suggested cost is offered during a save. editorEvent makes the same choice, so the
    // painted buttons and the clickable ones agree.
    const QString useText = saving ? QString() : index.data(MissingCostRowModel::UseButtonRole).toString();
    const MissingRowRects rects = missingRowRects(option.rect, metrics, useText);
    const QRect inner = option.rect.adjusted(kRowPadding, kRowPadding / 2, -kRowPadding, -kRowPadding / 2);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    // Cut one padding short of the copy button, so that a long title doesn't run into it.
    const QString title = QFontMetrics(bold).elidedText(
        index.data(Qt::DisplayRole).toString(), Qt::ElideRight, rects.copy.left() - inner.left() - kRowPadding);
    painter->drawText(QRect(inner.left(), inner.top(), rects.copy.left() - inner.left(), rects.copy.height()),
        Qt::AlignLeft | Qt::AlignVCenter, title);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Highlight));
    painter->drawText(rects.copy, Qt::AlignCenter, QStringLiteral("Copy name"));
    if (saved)
        painter->drawText(QRect(rects.copy.right() + 4, rects.copy.top(), 20, rects.copy.height()), Qt::AlignCenter,
            QStringLiteral("✓"));

    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    painter->setFont(small);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    const QString facts = index.data(MissingCostRowModel::FactsRole).toStringList().join(QStringLiteral(" · "));
    painter->drawText(QRect(inner.left(), rects.copy.bottom() + 4, inner.width(), QFontMetrics(small).height()),
        Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(small).elidedText(facts, Qt::ElideRight, inner.width()));

    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rects.field);
    const QString typed = index.data(Qt::EditRole).toString();
    // The pound sign is painted in both cases, but the colour tells the placeholder from a cost
    // that was typed.
    painter->setPen(option.palette.color(typed.isEmpty() ? QPalette::PlaceholderText : QPalette::Text));
    painter->drawText(rects.field.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("£ ") + (typed.isEmpty() ? QStringLiteral("Cost ex VAT") : typed));
    painter->setPen(option.palette.color(QPalette::Highlight));
    painter->drawRoundedRect(rects.save, 4, 4);
    painter->drawText(rects.save, Qt::AlignCenter, saving ? QStringLiteral("…") : QStringLiteral("Save"));
    if (!useText.isEmpty()) {
        painter->drawRoundedRect(rects.use, 4, 4);
        painter->drawText(rects.use, Qt::AlignCenter, useText);
    }
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize MissingCostRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

QWidget* MissingCostRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Cost ex VAT"));
    // This only suggests a keyboard to input methods; it doesn't stop other characters from being
    // typed or pasted.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const int row = index.row();
    // The text travels with the signal because on Enter the line edit reacts first and the
    // delegate stores the text in the model afterwards, so a handler reading the model would still
    // find the old text. The row is the one the editor was opened on.
    connect(field, &QLineEdit::returnPressed, this, [this, field, row] { emit costEntered(row, field->text()); });
    return field;
}

void MissingCostRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cast relies on createEditor, which makes nothing but line edits.
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void MissingCostRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void MissingCostRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The field's place doesn't depend on the button text, so an empty one will do here.
    editor->setGeometry(missingRowRects(option.rect, QFontMetrics(option.font), QString()).field);
}

bool MissingCostRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Buttons act on release. Other events go to the base class.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The position is relative to the view's viewport, as option.rect is, so the two can be
    // compared directly.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const bool saving = index.data(MissingCostRowModel::SavingRole).toBool();
    const QString useText = saving ? QString() : index.data(MissingCostRowModel::UseButtonRole).toString();
    const MissingRowRects rects = missingRowRects(option.rect, QFontMetrics(option.font), useText);
    // Tested before the saving check, so the name can still be copied while the row is being
    // saved.
    if (rects.copy.contains(at)) {
        emit buttonPressed(index.row(), Button::copy);
        return true;
    }
    // Returning false says the click wasn't used here, whereas true tells the view that it was.
    if (saving)
        return false;
    if (rects.save.contains(at)) {
        emit buttonPressed(index.row(), Button::save);
        return true;
    }
    if (!rects.use.isNull() && rects.use.contains(at)) {
        emit buttonPressed(index.row(), Button::use);
        return true;
    }
    return false;
}

} // namespace ravelin::finance_stock
