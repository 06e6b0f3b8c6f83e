#pragma once

#include "utils/purchasing/invoice_columns.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// The first step's settings for a CSV, spreadsheet or pasted invoice: the header rows,
// a role menu over each column of the preview, the singles suffix, the pack-from-name
// switch, the parse button and what the parse read.
class InvoiceColumnsSection : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceColumnsSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    QLineEdit* headerRowsField() const { return headerRows_; }
    QComboBox* roleMenu(int column) const { return menus_.value(column); }
    QTableWidget* rolesTable() const { return table_; }
    QLineEdit* suffixField() const { return suffix_; }
    QCheckBox* packFromNameSwitch() const { return packFromName_; }
    QPushButton* parseButton() const { return parse_; }
    QString countText() const;
    QString messageText() const;

private:
    void refresh();
    void rebuildTable();

    InvoiceImportSession& session_;
    QLineEdit* headerRows_ = nullptr;
    QLabel* rolesLabel_ = nullptr;
    QTableWidget* table_ = nullptr;
    QList<QComboBox*> menus_;
    QLineEdit* suffix_ = nullptr;
    QCheckBox* packFromName_ = nullptr;
    QPushButton* parse_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* message_ = nullptr;
    QList<QStringList> shownPreview_;
    qint64 shownHeaderRows_ = -1;
    QMap<int, ColumnRole> shownRoles_;
};

} // namespace ravelin::purchasing
