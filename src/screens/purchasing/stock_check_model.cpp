#include "screens/purchasing/stock_check_model.h"

#include <QColor>

namespace ravelin::purchasing {

void StockCheckModel::setRows(QList<StockCheckRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    counted_ = 0;
    discrepancies_ = 0;
    for (const StockCheckRow& row : std::as_const(rows_))
        tally(row, texts_.value(row.key), 1);
    endResetModel();
    emit totalsChanged();
}

void StockCheckModel::tally(const StockCheckRow& row, const QString& text, int sign)
{
    const std::optional<qint64> count = stockCount(text);
    if (!count)
        return;
    counted_ += sign;
    if (*count != row.expected)
        discrepancies_ += sign;
}

void StockCheckModel::setCountText(int row, const QString& text)
{
    if (row < 0 || row >= rows_.size())
        return;
    const StockCheckRow& checked = rows_.at(row);
    const QString before = texts_.value(checked.key);
    if (before == text)
        return;
    const qint64 counted = counted_;
    const qint64 discrepancies = discrepancies_;
    tally(checked, before, -1);
    tally(checked, text, 1);
    if (text.isEmpty())
        texts_.remove(checked.key);
    else
        texts_.insert(checked.key, text);
    emit dataChanged(index(row, CountedColumn), index(row, DiffColumn));
    if (counted != counted_ || discrepancies != discrepancies_)
        emit totalsChanged();
}

QString StockCheckModel::countText(int row) const
{
    return row >= 0 && row < rows_.size() ? texts_.value(rows_.at(row).key) : QString();
}

QHash<QString, qint64> StockCheckModel::counts() const
{
    QHash<QString, qint64> counts;
    for (const StockCheckRow& row : rows_) {
        if (const std::optional<qint64> count = stockCount(texts_.value(row.key)))
            counts.insert(row.key, *count);
    }
    return counts;
}

int StockCheckModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int StockCheckModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant StockCheckModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const StockCheckRow& row = rows_.at(index.row());
    const std::optional<qint64> count = stockCount(texts_.value(row.key));
    switch (index.column()) {
    case ProductColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.title;
        if (role == SkuRole)
            return row.sku;
        break;
    case ExpectedColumn:
        if (role == Qt::DisplayRole)
            return QString::number(row.expected);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case CountedColumn:
        if (role == Qt::EditRole)
            return texts_.value(row.key);
        if (role == Qt::DisplayRole)
            return texts_.value(row.key, QStringLiteral("—"));
        if (role == Qt::ForegroundRole && !texts_.contains(row.key))
            return QColor(0x9E, 0x9E, 0x9E);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case DiffColumn:
        if (!count)
            break;
        if (role == Qt::DisplayRole)
            return stockDiffText(*count - row.expected);
        if (role == Qt::ForegroundRole)
            return stockDiffColour(*count - row.expected);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    default:
        break;
    }
    return {};
}

bool StockCheckModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != CountedColumn || role != Qt::EditRole)
        return false;
    setCountText(index.row(), value.toString().trimmed());
    return true;
}

Qt::ItemFlags StockCheckModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == CountedColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant StockCheckModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ProductColumn:
        return QStringLiteral("Product");
    case ExpectedColumn:
        return QStringLiteral("Expected");
    case CountedColumn:
        return QStringLiteral("Counted");
    case DiffColumn:
        return QStringLiteral("Diff");
    default:
        return {};
    }
}

} // namespace ravelin::purchasing
