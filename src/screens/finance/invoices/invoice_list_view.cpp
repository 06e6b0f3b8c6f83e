/*
 * Draws invoices as text cards and turns a PDF dropped on a card into a signal carrying that
 * card's id. The model holds a snapshot handed over whole through show() and changes none of it
 * itself: a ticked box goes out through the onSelection handler, and the new state appears once
 * the owner calls show() again. The view owns its model, reads ids from it through kInvoiceIdRole,
 * and tests a drag at enter, move and drop.
 */
#include "screens/finance/invoices/invoice_list_view.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

namespace ravelin::payables {

namespace {

// Judges by the end of the file name alone, in either letter case, so scan.PDF passes; the bytes
// are not looked at. Two files at once, or a web address, are refused.
bool isPdfDrop(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return false;
    const QUrl url = mime->urls().first();
    return url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

QString cardStatusText(const Invoice& invoice, const QDateTime& now)
{
    // The order decides: a paid invoice past its due date still reads Paid, and a part-paid one
    // reads Partial even when late.
    if (invoice.status == InvoiceStatus::paid)
        return QStringLiteral("Paid");
    if (invoice.status == InvoiceStatus::partiallyPaid)
        return QStringLiteral("Partial");
    if (invoice.status == InvoiceStatus::overdue || invoice.isOverdue(now))
        return QStringLiteral("Overdue");
    return QStringLiteral("Outstanding");
}

} // namespace

void InvoiceListModel::show(
    InvoiceSelection records, QDateTime now, QHash<QString, qint64> owed, bool selectMode, QSet<QString> selected)
{
    // The fields change together inside the reset, so that a view cannot read the row count of one
    // list and the cards of another.
    beginResetModel();
    records_ = std::move(records);
    now_ = std::move(now);
    owed_ = std::move(owed);
    selectMode_ = selectMode;
    selected_ = std::move(selected);
    endResetModel();
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(records_.size()); }

QString InvoiceListModel::cardText(const Invoice& invoice) const
{
    QString head = invoice.supplierName;
    if (invoice.invoiceNumber && !invoice.invoiceNumber->isEmpty())
        head += QStringLiteral("  #") + *invoice.invoiceNumber;
    const qint64 amount = pence::fromPounds(invoice.invoiceAmount);
    QString money = money::total(amount);
    const auto owed = owed_.constFind(invoice.id);
    // The owed sum appears only for an open invoice whose entry differs from its amount. With
    // 12000 pence billed and 4500 owed, the card gives the total for 4500, "owed of", then the
    // total for 12000; without an entry it gives the amount alone.
    if (isOpen(invoice.status) && owed != owed_.cend() && *owed != amount)
        money = money::total(*owed) + QStringLiteral(" owed of ") + money;
    QString line = money + QStringLiteral(" · ") + cardStatusText(invoice, now_);
    if (invoice.dueDate)
        line += QStringLiteral(" · Due ") + invoice.dueDate->toString(QStringLiteral("dd/MM/yyyy"));
    line += QStringLiteral(" · ") + invoice.invoiceDate.toString(QStringLiteral("dd/MM/yyyy"));
    QString text = head + QLatin1Char('\n') + line;
    if (invoice.status == InvoiceStatus::paid && !invoice.bankLinked)
        text += QStringLiteral("\n⚠ Not confirmed against bank statement");
    return text;
}

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= records_.size())
        return {};
    const Invoice& invoice = records_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return cardText(invoice);
    case Qt::CheckStateRole:
        // An empty value, unlike Qt::Unchecked, tells the view to draw no box at all.
        if (!selectMode_)
            return {};
        return selected_.contains(invoice.id) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole: return QStringLiteral("Drop PDF to attach");
    case kInvoiceIdRole: return invoice.id;
    default: return {};
    }
}

Qt::ItemFlags InvoiceListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    if (selectMode_ && index.isValid())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool InvoiceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!selectMode_ || role != Qt::CheckStateRole || !index.isValid() || !onSelection_)
        return false;
    // The handler takes the id by value, so its copy outlives records_ being replaced if it calls
    // show() before returning.
    onSelection_(records_[index.row()].id, value.toInt() == Qt::Checked);
    return true;
}

InvoiceListView::InvoiceListView(InvoiceListModel* model, QString emptyText, QWidget* parent)
    : QListView(parent), model_(model), emptyText_(std::move(emptyText))
{
    model_->setParent(this);
    setModel(model_);
    setUniformItemSizes(true);
    setSpacing(2);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void InvoiceListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (model_->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.drawText(viewport()->rect(), Qt::AlignCenter, emptyText_);
}

void InvoiceListView::dragEnterEvent(QDragEnterEvent* event)
{
    // No card is looked for yet: the pointer may enter between cards, and a refused enter would
    // stop the move events that do look for one.
    if (isPdfDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void InvoiceListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (isPdfDrop(event->mimeData()) && indexAt(event->position().toPoint()).isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void InvoiceListView::dropEvent(QDropEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!isPdfDrop(event->mimeData()) || !index.isValid()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit pdfDropped(index.data(InvoiceListModel::kInvoiceIdRole).toString(), event->mimeData()->urls().first().toLocalFile());
}

} // namespace ravelin::payables
