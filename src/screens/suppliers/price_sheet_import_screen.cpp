#include "screens/suppliers/price_sheet_import_screen.h"

#include "widgets/dialog_wait.h"
#include "widgets/plain_pages.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

PriceSheetImportScreen::PriceSheetImportScreen(
    const Supplier& supplier, std::optional<QString> priceListId, QWidget* parent)
    : QDialog(parent), priceListId_(std::move(priceListId))
{
    setObjectName(QStringLiteral("priceSheetImport"));
    setWindowTitle(QStringLiteral("Import Price Sheet — ") + supplier.name);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::placeholderPage(QStringLiteral("Price-sheet import is not available yet")), 1);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close_, 0, Qt::AlignRight);
    if (const QWidget* window = parent ? parent->window() : nullptr)
        resize(window->size());
}

QCoro::Task<> PriceSheetImportScreen::run(Supplier supplier, std::optional<QString> priceListId, QWidget* parent)
{
    QPointer<QDialog> page = new PriceSheetImportScreen(supplier, std::move(priceListId), parent);
    co_await ui::awaitDialog(page);
    if (page)
        page->deleteLater();
}

} // namespace ravelin::suppliers
