#pragma once

#include "utils/payables/invoice_import_rows.h"

#include <QAbstractTableModel>

#include <functional>

namespace ravelin::payables {

// What the preview's table reads and changes of the import's rows.
struct ImportPreviewSource {
    std::function<const QList<ImportRow>&()> rows;
    std::function<qsizetype(int)> candidateCount;
    std::function<void(int, bool)> setIncluded;
};

// The preview's rows as a table over the import's rows, every row included or
// not: the include box, the invoice, its amount, its paid chip, its bank chip (paid rows
// only) and its warning. Its owner says when rows changed.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { includeColumn, invoiceColumn, amountColumn, statusColumn, bankColumn, warningColumn, columnCount_ };

    explicit ImportPreviewModel(ImportPreviewSource source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The whole table is drawn again (rows read, re-read or a ledger changed).
    void reset();
    // Every row's chips are drawn again (a row's change moves the others' candidates).
    void chipsChanged();

    // The bank chip's text for a row.
    QString bankChipText(int row) const;

private:
    ImportPreviewSource source_;
};

} // namespace ravelin::payables
