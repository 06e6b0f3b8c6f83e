#include "screens/purchasing/catalogue_picker_sheet.h"

#include "utils/purchasing/new_order_lines.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr double kPickerOpenShare = 0.75;
constexpr double kPickerMostShare = 0.95;

} // namespace

void CataloguePickerModel::setRows(QList<SupplierProduct> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CataloguePickerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CataloguePickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const SupplierProduct& row = rows_.at(index.row());
    if (role == Qt::DisplayRole)
        return row.supplierName + QLatin1Char('\n') + cataloguePickerDetail(row);
    if (role == Qt::ToolTipRole)
        return row.supplierName;
    return {};
}

CataloguePickerSheet::CataloguePickerSheet(QList<SupplierProduct> catalogue, QWidget* parent)
    : PurchaseSheet(kPickerOpenShare, kPickerOpenShare, kPickerMostShare, parent), catalogue_(std::move(catalogue))
{
    setObjectName(QStringLiteral("cataloguePickerSheet"));
    QVBoxLayout* column = this->column();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("catalogueSearch"));
    search_->setPlaceholderText(QStringLiteral("Search catalogue…"));
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    model_ = new CataloguePickerModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("catalogueRows"));
    list_->setUniformItemSizes(true);
    list_->setModel(model_);
    column->addWidget(list_, 1);
    empty_ = ui::plainLabel(QStringLiteral("This supplier has no catalogue yet. Use \"Paste order\" or \"Add line\" instead."), this);
    empty_->setObjectName(QStringLiteral("catalogueEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    QPalette grey = empty_->palette();
    grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    empty_->setPalette(grey);
    column->addWidget(empty_, 1);

    const bool none = catalogue_.isEmpty();
    search_->setVisible(!none);
    list_->setVisible(!none);
    empty_->setVisible(none);
    model_->setRows(catalogue_);
    connect(search_, &QLineEdit::textChanged, this,
        [this](const QString& query) { model_->setRows(catalogueRowsMatching(catalogue_, query)); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    if (!none)
        search_->setFocus();
}

void CataloguePickerSheet::choose(int listed)
{
    if (chosen_ || listed < 0 || listed >= model_->rows().size())
        return;
    chosen_ = model_->rows().at(listed);
    accept();
}

} // namespace ravelin::purchasing
