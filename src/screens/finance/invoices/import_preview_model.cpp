/*
 * Serves the import's rows to a table view without owning them: the three functions of
 * ImportPreviewSource read the rows, count a row's bank candidates and pass back a changed include
 * box. data() chooses by column and then by role, and takes the bank column's text from
 * bankChipText(). The rows change outside the model, so their owner has to call reset() or
 * chipsChanged() afterwards for the view to read them again.
 */
#include "screens/finance/invoices/import_preview_model.h"

#include "utils/money_text.h"

#include <QColor>

namespace ravelin::payables {

ImportPreviewModel::ImportPreviewModel(ImportPreviewSource source, QObject* parent)
    : QAbstractTableModel(parent), source_(std::move(source))
{
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    // Qt also asks for the rows under a cell; a flat table has none, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(source_.rows().size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

// The first case that fits wins: an unpaid row gives no text, a linked one "✓ 05 Mar 24", one with
// three candidates "3 candidates". A row with no candidate or a single one reads "No match — tap
// to link". The row must be in range, as it is not checked here.
QString ImportPreviewModel::bankChipText(int row) const
{
    const ImportRow& held = source_.rows()[row];
    if (!held.paid)
        return {};
    if (held.bankMatch)
        return QStringLiteral("✓ ") + held.bankMatch->date.toString(QStringLiteral("dd MMM yy"));
    const qsizetype candidates = source_.candidateCount(row);
    if (candidates >= 2)
        return QString::number(candidates) + QStringLiteral(" candidates");
    return QStringLiteral("No match — tap to link");
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= source_.rows().size())
        return {};
    const ImportRow& row = source_.rows()[index.row()];
    switch (index.column()) {
    case includeColumn:
        if (role == Qt::CheckStateRole)
            return row.include ? Qt::Checked : Qt::Unchecked;
        return {};
    case invoiceColumn:
        if (role == Qt::DisplayRole) {
            QString text = row.shownSupplier();
            if (row.invoiceNumber)
                text += QStringLiteral(" · ") + *row.invoiceNumber;
            return text + QStringLiteral("  ") + row.invoiceDate.toString(QStringLiteral("dd MMM yy"));
        }
        return {};
    case amountColumn:
        if (role == Qt::DisplayRole)
            return QStringLiteral("£") + money::decimals(row.amountPence);
        return {};
    case statusColumn:
        if (role == Qt::DisplayRole)
            return row.paid ? QStringLiteral("PAID") : QStringLiteral("OUTSTANDING");
        if (role == Qt::ForegroundRole)
            return row.paid ? QColor(0x2e, 0x7d, 0x32) : QColor(0xef, 0x6c, 0x00);
        return {};
    case bankColumn:
        if (role == Qt::DisplayRole)
            return bankChipText(index.row());
        // An unpaid row gets no colour here, matching its empty chip; a paid one is green when
        // linked and orange while a link is still to be chosen.
        if (role == Qt::ForegroundRole && row.paid)
            return row.bankMatch ? QColor(0x2e, 0x7d, 0x32) : QColor(0xef, 0x6c, 0x00);
        return {};
    case warningColumn:
        if (role == Qt::DisplayRole && row.warning)
            return QStringLiteral("⚠");
        if (role == Qt::ToolTipRole && row.warning)
            return *row.warning;
        if (role == Qt::ForegroundRole)
            return QColor(0xef, 0x6c, 0x00);
        return {};
    default: return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The include and warning columns fall to the default and have no heading.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case invoiceColumn: return QStringLiteral("Invoice");
    case amountColumn: return QStringLiteral("Amount");
    case statusColumn: return QStringLiteral("Status");
    case bankColumn: return QStringLiteral("Bank");
    default: return {};
    }
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == includeColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.column() != includeColumn || role != Qt::CheckStateRole)
        return false;
    // Anything but Qt::Checked counts as not included. The choice goes to the import's rows, as
    // the model keeps no copy.
    source_.setIncluded(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void ImportPreviewModel::reset()
{
    // Nothing happens between the two calls because the owner has already changed the rows; the
    // pair makes views drop their indexes and ask for the row count again.
    beginResetModel();
    endResetModel();
}

void ImportPreviewModel::chipsChanged()
{
    // With no rows the last index would be row -1, so nothing is sent. This signal covers changed
    // contents; a changed number of rows needs reset().
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1));
}

} // namespace ravelin::payables
