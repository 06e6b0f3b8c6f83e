/*
 * Builds a stock count table for one supplier, shows how many rows are counted and how many
 * differ, and exports the counts as a PDF. Rows are worked out from the supplier catalogue, the
 * products and the supplier list, and handed to the model. Changes in those sources go through
 * scheduleRows to showRows, while edits in the table come back through the model's totalsChanged
 * signal to showTotals. The export works on values taken before its first wait, so later edits or
 * the closing of the screen don't alter the document.
 */
#include "screens/purchasing/supplier_stock_check_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/help/stock_check_help.h"
#include "screens/purchasing/stock_check_delegate.h"
#include "screens/purchasing/stock_check_model.h"
#include "utils/export_service/document_output.h"
#include "utils/purchasing/purchasing_documents.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// These indexes must match the order in which the constructor adds the pages to pages_: the empty
// text first, then the table.
constexpr int kNoRowsPage = 0;
constexpr int kRowsPage = 1;
const QColor kDarkOrange(0xE6, 0x51, 0x00);

} // namespace

SupplierStockCheckScreen::SupplierStockCheckScreen(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("supplierStockCheckScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ui::PageHeader(QStringLiteral("Stock Check"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showStockCheckHelp(this); });
    pdf_ = new QToolButton(header_);
    pdf_->setObjectName(QStringLiteral("stockCheckPdf"));
    pdf_->setIcon(ui::materialIcon(QStringLiteral("picture_as_pdf"), palette().color(QPalette::Text), 22));
    pdf_->setToolTip(QStringLiteral("Export PDF"));
    pdf_->setAutoRaise(true);
    // A clicked slot can't await a coroutine, so the export is started detached and may outlive
    // this screen.
    connect(pdf_, &QToolButton::clicked, this,
        [this] { platform::startDetached(exportPdf(), QStringLiteral("stock check export")); });
    header_->addBarWidget(pdf_);
    // Shares the header bar with the PDF button; showTotals shows at most one of the two.
    spinner_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), header_);
    header_->addBarWidget(spinner_);
    column->addWidget(header_);

    pages_ = new QStackedWidget(this);
    empty_ = ui::plainLabel(QStringLiteral("No mapped products.\nMap products in the Catalogue tab first."), pages_);
    empty_->setObjectName(QStringLiteral("stockCheckEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    QPalette grey = empty_->palette();
    grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    empty_->setPalette(grey);
    pages_->addWidget(empty_);

    auto* content = new QWidget(pages_);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    summary_ = new QWidget(content);
    auto* summaryLayout = new QHBoxLayout(summary_);
    summaryLayout->setContentsMargins(12, 8, 12, 8);
    counted_ = ui::boldPlainLabel(QString(), summary_);
    counted_->setObjectName(QStringLiteral("stockCheckCounted"));
    summaryLayout->addWidget(counted_);
    summaryLayout->addStretch(1);
    warning_ = new QLabel(summary_);
    warning_->setPixmap(ui::materialIcon(QStringLiteral("warning_amber"), kDarkOrange, 18).pixmap(18, 18));
    summaryLayout->addWidget(warning_);
    discrepancies_ = ui::plainLabel(QString(), summary_);
    discrepancies_->setObjectName(QStringLiteral("stockCheckDiscrepancies"));
    discrepancies_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kDarkOrange.name()));
    summaryLayout->addWidget(discrepancies_);
    contentLayout->addWidget(summary_);

    model_ = new StockCheckModel(this);
    table_ = new QTableView(content);
    table_->setObjectName(QStringLiteral("stockCheckRows"));
    table_->setModel(model_);
    table_->setItemDelegate(new StockCheckDelegate(table_));
    // CurrentChanged opens the editor as soon as an editable cell becomes current, so counts can
    // be typed while moving from cell to cell, without a double click.
    table_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
        | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Leaves room for three text lines and 8 pixels: with a line spacing of 16, each row is 56
    // high.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() * 3 + 8);
    QHeaderView* columns = table_->horizontalHeader();
    // The product column takes the width left by the three fixed ones: in a viewport 800 wide, 800
    // - 3 * 84 = 548.
    columns->setSectionResizeMode(StockCheckModel::ProductColumn, QHeaderView::Stretch);
    for (const int fixed : {int(StockCheckModel::ExpectedColumn), int(StockCheckModel::CountedColumn),
             int(StockCheckModel::DiffColumn)}) {
        columns->setSectionResizeMode(fixed, QHeaderView::Fixed);
        columns->resizeSection(fixed, 84);
    }
    contentLayout->addWidget(table_, 1);
    pages_->addWidget(content);
    column->addWidget(pages_, 1);

    connect(model_, &StockCheckModel::totalsChanged, this, &SupplierStockCheckScreen::showTotals);
    const auto changed = [this](const auto&) { scheduleRows(); };
    // Now::No skips the call at subscription, since showRows below fills the screen at once. The
    // rowsShown of that first fill is emitted before a caller can connect to it.
    ui::follow(this, container_, activeSupplierCatalogueProvider, changed, ui::Now::No);
    ui::follow(this, container_, productsProvider, changed, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, changed, ui::Now::No);
    showRows();
}

// Looks the name up at each call, so a renamed supplier shows at the next rebuild. An id not in
// the list gives the plain word "Supplier", which then also goes into the PDF and its file name.
QString SupplierStockCheckScreen::supplierName() const
{
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId_)
            return supplier.name;
    }
    return QStringLiteral("Supplier");
}

void SupplierStockCheckScreen::scheduleRows()
{
    // A sync changes several sources together: the rows are made once for them.
    if (pending_)
        return;
    pending_ = true;
    // A zero timer fires once control is back in the event loop, after the changes made in the
    // same turn. With this as context, it is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that arrives during showRows schedules another
        // one instead of being lost.
        pending_ = false;
        showRows();
    });
}

void SupplierStockCheckScreen::showRows()
{
    header_->setTitle(QStringLiteral("Stock Check — ") + supplierName());
    // While the products provider holds no value, the rows are made with an empty product list.
    model_->setRows(stockCheckRows(
        supplierId_, container_.read(activeSupplierCatalogueProvider), container_.read(productsProvider).valueOr({})));
    pages_->setCurrentIndex(model_->rowCount() > 0 ? kRowsPage : kNoRowsPage);
    showTotals();
    emit rowsShown();
}

void SupplierStockCheckScreen::showTotals()
{
    counted_->setText(stockCountedText(model_->countedRows(), model_->rowCount()));
    const bool differ = model_->discrepancies() > 0;
    warning_->setVisible(differ);
    discrepancies_->setVisible(differ);
    if (differ)
        discrepancies_->setText(ravelin::discrepanciesText(model_->discrepancies()));
    // With 12 rows and 3 counted, the button shows when idle and the ring during an export; with
    // none counted, neither shows.
    const bool counted = model_->rowCount() > 0 && model_->countedRows() > 0;
    pdf_->setVisible(counted && !exporting_);
    spinner_->setVisible(counted && exporting_);
}

// Enters a count from code by model row; " 12 " reaches the model as "12".
void SupplierStockCheckScreen::typeCount(int row, const QString& text) { model_->setCountText(row, text.trimmed()); }

QCoro::Task<> SupplierStockCheckScreen::exportPdf()
{
    // Keeps a second export from starting while one runs, and refuses one with nothing counted.
    if (exporting_ || model_->countedRows() == 0)
        co_return;
    exporting_ = true;
    showTotals();
    // Becomes null if the screen is destroyed during a wait. After the first co_await, members may
    // be reached only through it, once checked.
    const QPointer<SupplierStockCheckScreen> self(this);
    // Read once, so the document and its file name carry the same date even if midnight passes
    // during the export.
    const QDateTime now = container_.read(clockProvider)();
    const QString name = supplierName();
    const QList<StockCheckItem> items = stockCheckItems(model_->rows(), model_->counts());
    const std::shared_ptr<platform::DesktopLauncher> launcher = container_.read(desktopLauncherProvider);
    // Kept as text until the screen is known to exist, because the message needs it as parent.
    std::optional<QString> failure;
    try {
        const QByteArray bytes = co_await buildSupplierStockCheckPdf(now, items, name);
        const DocumentOutput output(launcher);
        const QString fileName = stockCheckFileName(name, now.date());
        co_await output.saveAndOpenPdf(bytes, fileName);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the button comes back and the export can be
    // tried again.
    self->exporting_ = false;
    self->showTotals();
    if (failure)
        ui::showTransientMessage(self, QStringLiteral("Export failed: ") + *failure, ui::MessageTone::Error);
}

} // namespace ravelin::purchasing
