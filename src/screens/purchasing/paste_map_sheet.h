#pragma once

#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "screens/purchasing/purchase_sheet.h"
#include "utils/purchasing/purchase_order_paste.h"

#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace ravelin::purchasing {

// What the paste sheet hands back: the lines read and the template of its mapping.
struct PasteMapResult {
    PastedPurchaseOrder read;
    SupplierParsingTemplate parsingTemplate;
};

// Pasted order lines mapped by column: the text, "Load as table", the header-row count,
// a role for each column over a preview of at most 5 rows, and "Add lines", which reads
// the rows against the supplier's catalogue once a Name column is chosen. The supplier's
// remembered mapping is laid on each table loaded, within its width. Opens at 85 % of
// the window's height and drags to 95 %.
class PasteMapSheet : public PurchaseSheet {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 5;

    PasteMapSheet(QString supplierId, QList<SupplierProduct> catalogue, bool byBottle,
        std::optional<SupplierParsingTemplate> remembered, QWidget* parent);

    QPlainTextEdit* textField() const { return text_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* addButton() const { return add_; }
    QToolButton* fewerHeaderRows() const { return minus_; }
    QToolButton* moreHeaderRows() const { return plus_; }
    QLabel* headerRowsText() const { return headerCount_; }
    QTableWidget* preview() const { return preview_; }
    // The role drop-down heading the column.
    QComboBox* roleMenu(int column) const;
    qint64 headerRows() const { return headerRows_; }
    const std::optional<PasteMapResult>& result() const { return result_; }

    // "Load as table": the text as a table, the remembered roles laid on it afresh.
    void loadTable();
    void setRole(int column, PasteColumnRole role);
    void setHeaderRows(qint64 count);
    // "Add lines".
    void addLines();

private:
    void showTable();
    void showRoles();

    QString supplierId_;
    QList<SupplierProduct> catalogue_;
    bool byBottle_;
    std::optional<SupplierParsingTemplate> remembered_;
    QList<QStringList> table_;
    bool loaded_ = false;
    PasteColumnRoles roles_;
    qint64 headerRows_ = 0;
    std::optional<PasteMapResult> result_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* load_ = nullptr;
    QWidget* headerControl_ = nullptr;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    QLabel* headerCount_ = nullptr;
    QLabel* rolesLabel_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QList<QComboBox*> menus_;
    QPushButton* add_ = nullptr;
};

} // namespace ravelin::purchasing
