#include "screens/suppliers/archive_candidates_dialog.h"

#include "utils/suppliers/price_sheet_sources.h"
#include "widgets/dialog_wait.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

const QColor kArchiveMappedColour(0xbf, 0x36, 0x0c);

} // namespace

ArchiveCandidatesDialog::ArchiveCandidatesDialog(const QList<SupplierProduct>& candidates, QWidget* parent)
    : QDialog(parent), candidates_(candidates)
{
    setObjectName(QStringLiteral("archiveCandidates"));
    setWindowTitle(archiveCandidatesTitle(candidates.size()));
    setModal(true);
    setMinimumWidth(520);
    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral(
        "These products were on this price list before but weren't in the file you just imported. Archiving hides them "
        "from the catalogue, mapping and reorder screens \u2014 it does NOT delete them, so you can restore any later. "
        "Untick any you want to keep."), this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
    list_ = new QListWidget(this);
    bool anyMapped = false;
    for (const SupplierProduct& row : candidates_) {
        QStringList detail;
        if (row.supplierCode && !row.supplierCode->isEmpty())
            detail << *row.supplierCode;
        if (row.shopifyProductId) {
            detail << QStringLiteral("mapped to Shopify");
            anyMapped = true;
        }
        auto* item = new QListWidgetItem(detail.isEmpty() ? row.supplierName : row.supplierName + QLatin1Char('\n') + detail.join(QStringLiteral(" \u00b7 ")), list_);
        item->setData(Qt::UserRole, row.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        if (row.shopifyProductId)
            item->setForeground(kArchiveMappedColour);
        selected_.insert(row.id);
    }
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            selected_.insert(id);
        else
            selected_.remove(id);
        redraw();
    });
    column->addWidget(list_, 1);
    if (anyMapped) {
        mappedNote_ = new QLabel(QStringLiteral("Highlighted items are mapped to a Shopify product \u2014 check before archiving."), this);
        mappedNote_->setStyleSheet(QStringLiteral("color: %1;").arg(kArchiveMappedColour.name()));
        column->addWidget(mappedNote_);
    }
    auto* buttons = new QDialogButtonBox(this);
    keepAll_ = buttons->addButton(QStringLiteral("Keep all"), QDialogButtonBox::RejectRole);
    archive_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    archive_->setDefault(true);
    connect(keepAll_, &QPushButton::clicked, this, [this] {
        keptAll_ = true;
        accept();
    });
    connect(archive_, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(buttons);
    redraw();
}

void ArchiveCandidatesDialog::redraw()
{
    archive_->setText(QStringLiteral("Archive %1").arg(selected_.size()));
    archive_->setEnabled(!selected_.isEmpty());
}

QStringList ArchiveCandidatesDialog::chosen() const
{
    if (keptAll_)
        return {};
    QStringList ids;
    for (const SupplierProduct& row : candidates_) {
        if (selected_.contains(row.id))
            ids << row.id;
    }
    return ids;
}

QCoro::Task<std::optional<QStringList>> ArchiveCandidatesDialog::choose(QList<SupplierProduct> candidates, QWidget* parent)
{
    QPointer<ArchiveCandidatesDialog> dialog = new ArchiveCandidatesDialog(candidates, parent);
    co_await ui::awaitDialog(QPointer<QDialog>(dialog.data()));
    std::optional<QStringList> chosen;
    if (dialog && dialog->result() == QDialog::Accepted)
        chosen = dialog->chosen();
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

} // namespace ravelin::suppliers
