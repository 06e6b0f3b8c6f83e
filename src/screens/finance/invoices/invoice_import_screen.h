#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/suppliers/supplier.h"
#include "utils/payables/invoice_import_matching.h"
#include "utils/payables/invoice_import_rows.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::payables {

class ImportPreviewModel;

// The historic invoice import: a wizard of four steps, "Upload CSV", "Map Columns",
// "Resolve Suppliers" and "Preview & Import", that turns a CSV list of past supplier
// invoices into invoices with their payments, the paid ones linked to the bank payments
// that settled them. Nothing of it is stored but the column mapping, the suppliers'
// remembered file names and, on import, the invoices.
class FinanceInvoiceImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceInvoiceImportScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~FinanceInvoiceImportScreen() override;

    static const QStringList& stepTitles();
    int step() const { return step_; }
    QString title() const;

    // Upload: the file chosen (the picker hands its bytes here).
    void loadFile(const QByteArray& bytes);
    QLabel* uploadError() const { return uploadError_; }

    // Mapping.
    QComboBox* columnChoice(const QString& fieldKey) const { return columns_.value(fieldKey); }
    QCheckBox* includesVatChoice() const { return includesVat_; }
    QComboBox* paidDefaultChoice() const { return paidDefault_; }
    QPushButton* toSuppliersButton() const { return toSuppliers_; }
    QLabel* mappingError() const { return mappingError_; }
    // Saves the mapping, reads the rows and shows the supplier step.
    QCoro::Task<> parseAndGoToSuppliers();

    // Suppliers: each distinct file name, its supplier (once resolved) and suggestion.
    const QStringList& csvSupplierNames() const { return csvNames_; }
    // The lines of the file left out because an amount could not be read, each with its
    // row and reason; hidden when there are none.
    QLabel* refusedRowsNote() const { return refusedNote_; }
    std::optional<Supplier> resolvedSupplier(const QString& csvName) const;
    std::optional<Supplier> suggestedSupplier(const QString& csvName) const;
    QWidget* supplierTile(const QString& csvName) const { return tiles_.value(csvName); }
    // The name stands for the supplier from now on.
    void resolveSupplier(const QString& csvName, const Supplier& supplier);
    // A supplier picked for the name: resolved, and the name remembered for it.
    QCoro::Task<> pickSupplier(QString csvName, Supplier supplier);
    // A new supplier of the file's name.
    QCoro::Task<> addSupplier(QString csvName);
    QPushButton* toPreviewButton() const { return toPreview_; }
    void runBankMatchingAndGoToPreview();

    // Preview.
    const QList<ImportRow>& rows() const { return rows_; }
    void setIncluded(qsizetype row, bool included);
    void setPaid(qsizetype row, bool paid);
    void setBankMatch(qsizetype row, std::optional<BankLedgerEntry> line);
    QList<BankLedgerEntry> candidatesOf(qsizetype row) const;
    const ImportBankIndex& bankIndex() const { return *index_; }
    ImportCounts counts() const { return importCounts(rows_); }
    QLabel* countLabel(int which) const { return countLabels_.value(which); }
    QTableView* previewList() const { return preview_; }
    ui::BusyButton* importButton() const { return import_; }
    QPushButton* previewBackButton() const { return previewBack_; }
    bool importing() const { return importing_; }
    QCoro::Task<> import();

signals:
    // Asked to close: after a successful import, or by the back arrow.
    void closeRequested();

private:
    void showStep(int step);
    QWidget* buildUpload();
    QWidget* buildMapping();
    QWidget* buildSuppliers();
    QWidget* buildPreview();
    void goToMapping();
    void refillMapping();
    void refillSuppliers();
    void rebuildBankIndex();
    void previewChanged();
    void pickFile();
    void openBankLink(qsizetype row);

    state::ProviderContainer& container_;
    int step_ = 0;
    ImportSheet sheet_;
    QList<ImportRow> rows_;
    QStringList csvNames_;
    QHash<QString, Supplier> resolved_;
    QHash<QString, Supplier> suggested_;
    std::unique_ptr<ImportBankIndex> index_;
    QHash<QString, QString> claimed_;
    bool importing_ = false;

    QStackedWidget* steps_ = nullptr;
    QLabel* uploadError_ = nullptr;
    QMap<QString, QComboBox*> columns_;
    QCheckBox* includesVat_ = nullptr;
    QComboBox* paidDefault_ = nullptr;
    QLabel* mappingError_ = nullptr;
    QLabel* refusedNote_ = nullptr;
    QPushButton* toSuppliers_ = nullptr;
    QVBoxLayout* tileColumn_ = nullptr;
    QHash<QString, QWidget*> tiles_;
    QPushButton* toPreview_ = nullptr;
    QList<QLabel*> countLabels_;
    QTableView* preview_ = nullptr;
    ImportPreviewModel* model_ = nullptr;
    ui::BusyButton* import_ = nullptr;
    QPushButton* previewBack_ = nullptr;
};

} // namespace ravelin::payables
