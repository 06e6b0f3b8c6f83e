/*
 * Turns a list of sales groups and one totals group into a read-only table that stands at full
 * height inside a scrolling page. The model answers the view's role queries straight from its
 * stored groups and treats the row just past the last group as the footer. The delegate on the
 * first column asks the model for a second text and, when there is one, draws both texts itself.
 * The widget fixes the view's height once, in its constructor, and shares out the column widths
 * again whenever the view's viewport changes size.
 */
#include "screens/finance/sales/sales_breakdown_table.h"

#include "design/widgets/theme.h"
#include "utils/sales/sales_report_documents.h"
#include "utils/sales/sales_report_texts.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace ravelin::sales {

namespace {

// One share per model column, in the order of the Column enum; they add up to 11. A new column
// needs an entry here too, or eventFilter never sets its width.
constexpr std::array<int, 6> kColumnShares = {4, 1, 1, 2, 2, 1};
// Used both for the rows and for the view's fixed height, so the two agree.
constexpr int kRowHeight = 44;

// The label of a row at most two lines high, its sub-label under it in small muted
// monospace type.
class BreakdownLabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows without a sub-label, the footer among them, take the standard painting, which also
    // honours the model's bold footer font. For the others the standard item is drawn without its
    // text and the two texts are painted on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString sub = index.data(SalesBreakdownModel::kSubLabelRole).toString();
        if (sub.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem top = option;
        initStyleOption(&top, index);
        // If the text stayed in, the style would print the label a second time beneath the lines
        // drawn below.
        top.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &top, painter, option.widget);
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        QFont small = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        small.setPointSizeF(option.font.pointSizeF() * 0.8);
        const int subHeight = QFontMetrics(small).height();
        painter->save();
        const QRect labelRect = area.adjusted(0, 0, 0, -subHeight);
        painter->setFont(option.font);
        // A text twice as wide as the rectangle is about what two wrapped lines hold: in a
        // rectangle 200 wide the label is cut with an ellipsis past 400.
        painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, labelRect.width() * 2));
        painter->setFont(small);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(area.left(), area.bottom() - subHeight, area.width(), subHeight), Qt::AlignLeft, sub);
        painter->restore();
    }
};

} // namespace

SalesBreakdownModel::SalesBreakdownModel(
    QList<SalesGroup> groups, SalesDimension dimension, SalesGrouping grouping, SalesGroup totals, QObject* parent)
    : QAbstractTableModel(parent)
    , groups_(std::move(groups))
    , dimension_(dimension)
    , grouping_(grouping)
    , totals_(std::move(totals))
{
}

// The extra row is the footer, so an empty breakdown still has one row. A valid parent gives 0
// because the cells of a table have no children.
int SalesBreakdownModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(groups_.size()) + 1; }

int SalesBreakdownModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

// In a time breakdown the label is worked out from the group's key and the grouping; the other
// dimensions use the label the group came with.
QString SalesBreakdownModel::labelOf(const SalesGroup& group) const
{
    return dimension_ == SalesDimension::time ? bucketLabel(group.key, grouping_) : group.label;
}

QVariant SalesBreakdownModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The footer must be recognised before groups_ is indexed: its row equals groups_.size(), one
    // past the last element.
    const bool footer = isFooter(index.row());
    const SalesGroup& group = footer ? totals_ : groups_[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case label:
            return footer ? QStringLiteral("Total (%1 rows)").arg(groups_.size()) : labelOf(group);
        case units:
            return QString::number(group.units);
        case orders:
            return QString::number(group.orderCount());
        case revenue:
            return reportMoney(group.revenue());
        case grossProfit:
            return reportMoney(group.grossProfit());
        case margin:
            return salesMargin(group);
        default:
            return {};
        }
    case kSubLabelRole:
        // The delegate takes an empty string to mean no sub-label, so a missing one, the footer
        // and the other columns all answer with that.
        return column == label && !footer ? group.subLabel.value_or(QString()) : QString();
    case Qt::TextAlignmentRole:
        return column == label ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (footer) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        return footer ? QVariant(QApplication::palette().color(QPalette::AlternateBase)) : QVariant();
    case Qt::ForegroundRole:
        // A margin of exactly 0 keeps the normal colour; it has to be below zero to change.
        if (column == margin && !footer && group.grossMarginPct() < 0)
            return design::errorColour(QApplication::palette());
        return {};
    default:
        return {};
    }
}

QVariant SalesBreakdownModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == label ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    static const std::array<const char*, 5> titles = {"Units", "Orders", "Revenue", "Gross profit", "Margin"};
    // Section 0 is titled by the dimension and has no entry in titles, hence the shift: section 1
    // reads titles[0] and section 5 reads titles[4].
    return section == label ? salesDimensionLabel(dimension_) : QString::fromLatin1(titles[size_t(section - 1)]);
}

SalesBreakdownTable::SalesBreakdownTable(
    QList<SalesGroup> groups, SalesDimension dimension, SalesGrouping grouping, SalesGroup totals, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesBreakdownTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Counted before groups is moved into the model, after which its size can no longer be relied
    // on. The 1 is the footer.
    const int rows = int(groups.size()) + 1;
    model_ = new SalesBreakdownModel(std::move(groups), dimension, grouping, std::move(totals), this);
    view_ = new QTableView(this);
    view_->setModel(model_);
    // The view does not take ownership of a delegate set this way, so the view is also made its
    // parent.
    view_->setItemDelegateForColumn(SalesBreakdownModel::label, new BreakdownLabelDelegate(view_));
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(true);
    view_->setTextElideMode(Qt::ElideRight);
    // Fixed keeps the user from dragging the columns; setColumnWidth in eventFilter still works.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setStyleSheet(QStringLiteral("QTableView { border: 1px solid palette(mid); border-radius: 8px; }"
                                        " QHeaderView::section { background: palette(alternate-base); }"));
    // The table is as tall as its rows: the report's own scroll moves it.
    view_->setFixedHeight(view_->horizontalHeader()->sizeHint().height() + rows * kRowHeight + 4);
    layout->addWidget(view_);
    view_->viewport()->installEventFilter(this);
}

bool SalesBreakdownTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Resize) {
        int shares = 0;
        for (const int share : kColumnShares)
            shares += share;
        const int width = view_->viewport()->width();
        // Multiplying before dividing keeps the integer division close: at width 1100 the columns
        // get 400, 100, 100, 200, 200 and 100. At width 1000 they get 363, 90, 90, 181, 181 and
        // 90, which leaves 5 pixels over on the right.
        for (int column = 0; column < int(kColumnShares.size()); ++column)
            view_->setColumnWidth(column, width * kColumnShares[size_t(column)] / shares);
    }
    // The base class returns false, so the resize still reaches the viewport.
    return QWidget::eventFilter(watched, event);
}

} // namespace ravelin::sales
