#pragma once

#include "utils/suppliers/supplier_csv_import.h"

#include <QDialog>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace ravelin::suppliers {

// What a matched supplier's row changes, as the preview lists it: "contact → Ann",
// "email → …", "phone → …", "orders email → …", "brands updated (n)", "MoQ → n",
// "lead time → n days", "case policy → …", "website added", "notes updated", each only
// where the value to save is present and differs, joined by ", "; "no field changes
// detected" without any.
QString changedFields(const Supplier& existing, const Supplier& toSave);
// A new supplier's line: its BA contact's name, its first three brands and "MoQ: n",
// those it has, joined by " · ".
QString newSupplierDetail(const Supplier& supplier);

// One new or updated supplier of the preview: the tag "NEW" (green) or "UPDATE"
// (orange), the name in bold and, when there is one, the detail line in small grey.
class PreviewRow : public QWidget {
    Q_OBJECT
public:
    PreviewRow(const ImportedSupplier& entry, QWidget* parent = nullptr);

    QString tag() const;
    QString name() const;
    // Empty when the row shows none.
    QString detail() const;

private:
    QLabel* tag_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* detail_ = nullptr;
};

// "Import Suppliers": the counts of new, updated, unchanged and skipped rows (each only
// above zero), the new then the updated suppliers as rows, the note that price lists and
// reorder rules are kept, "Cancel" and "Import n supplier(s)", enabled when there is
// something to write. Accepted only through the import button.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportPreviewDialog(const SupplierCsvImportResult& result, QWidget* parent = nullptr);

    // The count chips' texts, in order ("2 new", "1 skipped").
    QStringList countTexts() const { return counts_; }
    // The section labels, in order.
    QStringList sectionTexts() const { return sections_; }
    QList<PreviewRow*> rows() const;
    QPushButton* importButton() const { return import_; }

private:
    QStringList counts_;
    QStringList sections_;
    QPushButton* import_ = nullptr;
};

// Shows the preview of a supplier list; true only when the import is confirmed.
QCoro::Task<bool> confirmSupplierImport(QWidget* parent, SupplierCsvImportResult result);

} // namespace ravelin::suppliers
