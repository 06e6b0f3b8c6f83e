#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class PageHeader;
class ProgressRing;
}

namespace ravelin::purchasing {

class StockCheckModel;

// A counting sheet of one supplier's products: each shop variant its catalogue is mapped
// to, the stock the online store holds, a count typed by staff and the difference at
// once, the counted rows and discrepancies above, and a PDF of every row once one is
// counted. Nothing typed is stored, and stock is never changed here.
class SupplierStockCheckScreen : public QWidget {
    Q_OBJECT
public:
    SupplierStockCheckScreen(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    QTableView* table() const { return table_; }
    StockCheckModel* model() const { return model_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* countedText() const { return counted_; }
    QLabel* discrepanciesText() const { return discrepancies_; }
    QToolButton* pdfButton() const { return pdf_; }
    bool isExporting() const { return exporting_; }
    QString supplierName() const;

    // Types a count for the row, as its field does.
    void typeCount(int row, const QString& text);
    // The PDF of every row, saved and opened.
    QCoro::Task<> exportPdf();

signals:
    // The rows were shown afresh.
    void rowsShown();

private:
    void scheduleRows();
    void showRows();
    void showTotals();

    state::ProviderContainer& container_;
    QString supplierId_;
    bool pending_ = false;
    bool exporting_ = false;
    ui::PageHeader* header_ = nullptr;
    QToolButton* pdf_ = nullptr;
    ui::ProgressRing* spinner_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* summary_ = nullptr;
    QLabel* counted_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* discrepancies_ = nullptr;
    QTableView* table_ = nullptr;
    StockCheckModel* model_ = nullptr;
};

} // namespace ravelin::purchasing
