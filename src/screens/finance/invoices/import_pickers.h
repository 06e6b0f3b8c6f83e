#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/suppliers/supplier.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace ravelin::payables {

// "Map "<name>" to supplier": the suppliers by name (compared in lower case), narrowed
// to those whose lower-cased name holds the search text as typed; a tap chooses one.
class ImportSupplierPicker : public QDialog {
    Q_OBJECT
public:
    ImportSupplierPicker(const QString& csvName, QList<Supplier> suppliers, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QLabel* emptyText() const { return empty_; }
    const std::optional<Supplier>& chosen() const { return chosen_; }
    // Opens the picker over the parent; onChosen runs with the supplier tapped.
    static ImportSupplierPicker* open(const QString& csvName, QList<Supplier> suppliers, QWidget* parent,
        std::function<void(Supplier)> onChosen);

private:
    void refill();

    QList<Supplier> suppliers_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    std::optional<Supplier> chosen_;
};

// "Link bank payment": the row's current match, its suggested matches, then the other
// available payments (or all unmatched ones when nothing is suggested), searched by
// description, amount and date; "No bank match" clears the link.
class ImportBankLinkDialog : public QDialog {
    Q_OBJECT
public:
    ImportBankLinkDialog(std::optional<BankLedgerEntry> current, QList<BankLedgerEntry> candidates,
        QList<BankLedgerEntry> available, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    // Opens the dialog over the parent; onChosen runs with the line chosen, or none for
    // "No bank match"; "Cancel" runs nothing.
    static ImportBankLinkDialog* open(std::optional<BankLedgerEntry> current, QList<BankLedgerEntry> candidates,
        QList<BankLedgerEntry> available, QWidget* parent, std::function<void(std::optional<BankLedgerEntry>)> onChosen);

signals:
    void linkChosen(std::optional<BankLedgerEntry> line);

private:
    void refill();

    std::optional<BankLedgerEntry> current_;
    QList<BankLedgerEntry> candidates_;
    QList<BankLedgerEntry> available_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace ravelin::payables
