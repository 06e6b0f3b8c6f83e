#include "screens/suppliers/archived_supplier_products_dialog.h"

#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace ravelin::suppliers {

namespace {

QString titleFor(qsizetype count) { return QStringLiteral("Archived products (%1)").arg(count); }

// The code, when there is one, and "mapped to Shopify" for a mapped row.
QString detailOf(const SupplierProduct& row)
{
    QStringList parts;
    if (row.supplierCode && !row.supplierCode->isEmpty())
        parts.append(*row.supplierCode);
    if (row.shopifyProductId)
        parts.append(QStringLiteral("mapped to Shopify"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

void ArchivedRowsModel::setRows(QList<SupplierProduct> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
        [](const SupplierProduct& a, const SupplierProduct& b) { return a.supplierName < b.supplierName; });
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ArchivedRowsModel::clearTicks()
{
    if (ticked_.isEmpty())
        return;
    ticked_.clear();
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1), {Qt::CheckStateRole});
    emit tickedChanged();
}

int ArchivedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ArchivedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const SupplierProduct& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        const QString detail = detailOf(row);
        return detail.isEmpty() ? row.supplierName : row.supplierName + u'\n' + detail;
    }
    case Qt::CheckStateRole:
        return ticked_.contains(row.id) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ArchivedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rows_.size())
        return false;
    const QString& id = rows_[index.row()].id;
    if (value.toInt() == Qt::Checked)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tickedChanged();
    return true;
}

Qt::ItemFlags ArchivedRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

ArchivedSupplierProductsDialog::ArchivedSupplierProductsDialog(
    state::ProviderContainer& container, const QList<SupplierProduct>& archived, QWidget* parent)
    : QDialog(parent), container_(container), supplierId_(archived.isEmpty() ? QString() : archived.first().supplierId)
{
    setObjectName(QStringLiteral("archivedSupplierProductsDialog"));
    setMinimumWidth(520);
    resize(520, 480);
    auto* column = new QVBoxLayout(this);
    title_ = ui::dialogTitle(QString(), this);
    column->addWidget(title_);
    note_ = ui::plainLabel(QString(), this);
    column->addWidget(note_);
    model_ = new ArchivedRowsModel(this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(false);
    column->addWidget(list_, 1);
    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("restoreError"));
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setAutoDefault(false);
    restore_ = new ui::BusyButton(QString(), this);
    actions->addWidget(close_);
    actions->addWidget(restore_);
    column->addLayout(actions);

    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore_, &QPushButton::clicked, this,
        [this] { platform::startDetached(restore(), QStringLiteral("supplier_catalogue restore")); });
    connect(model_, &ArchivedRowsModel::tickedChanged, this, &ArchivedSupplierProductsDialog::redrawActions);
    ui::follow(this, container_, archivedSupplierCatalogueProvider,
        [this](const QList<SupplierProduct>& rows) { showRows(rows); });
    redrawActions();
}

QCoro::Task<> ArchivedSupplierProductsDialog::review(
    state::ProviderContainer& container, QList<SupplierProduct> archived, QWidget* parent)
{
    co_await ui::awaitDialog(new ArchivedSupplierProductsDialog(container, archived, parent));
}

QPushButton* ArchivedSupplierProductsDialog::restoreButton() const { return restore_; }

void ArchivedSupplierProductsDialog::showRows(const QList<SupplierProduct>& archived)
{
    QList<SupplierProduct> rows;
    if (!supplierId_.isEmpty()) {
        for (const SupplierProduct& row : archived) {
            if (row.supplierId == supplierId_)
                rows.append(row);
        }
    }
    model_->setRows(std::move(rows));
    const qsizetype count = model_->rows().size();
    setWindowTitle(titleFor(count));
    title_->setText(titleFor(count));
    note_->setText(count > 0 ? QStringLiteral("These products were archived (hidden), not deleted. Tick any and "
                                              "Restore to bring them back into the catalogue.")
                             : QStringLiteral("Nothing archived. Restored items appear back in the catalogue."));
    list_->setVisible(count > 0);
}

void ArchivedSupplierProductsDialog::redrawActions()
{
    const qsizetype ticked = model_->ticked().size();
    restore_->setLabel(QStringLiteral("Restore %1").arg(ticked));
    restore_->setEnabled(ticked > 0 && !restore_->isBusy());
}

QCoro::Task<> ArchivedSupplierProductsDialog::restore()
{
    if (restore_->isBusy() || model_->ticked().isEmpty())
        co_return;
    const QStringList ids(model_->ticked().begin(), model_->ticked().end());
    QPointer self(this);
    error_->hide();
    restore_->setBusy(true);
    std::optional<QString> failure;
    try {
        co_await container_.notifier(supplierCatalogueProvider).restoreProducts(ids);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    restore_->setBusy(false);
    model_->clearTicks();
    redrawActions();
    if (failure) {
        error_->setText(QStringLiteral("Could not restore the products: ") + *failure);
        error_->show();
    }
}

} // namespace ravelin::suppliers
