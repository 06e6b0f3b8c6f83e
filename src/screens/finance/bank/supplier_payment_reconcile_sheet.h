#pragma once

#include "models/payables/bank_ledger_entry.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Unlinked Supplier Payments": the supplier-payment lines given, grouped by their
// suggested supplier (those without one last, under "Unknown supplier"), each with
// "Link Invoice", which opens the invoice picker and, once a link is recorded while the
// sheet is open, closes the sheet.
class SupplierPaymentReconcileSheet : public QDialog {
    Q_OBJECT
public:
    SupplierPaymentReconcileSheet(state::ProviderContainer& container, QList<BankLedgerEntry> lines, QWidget* parent = nullptr);

    // The group headings and each line's "Link Invoice" button, in the order shown.
    QStringList headings() const;
    QList<QPushButton*> linkButtons() const { return linkButtons_; }

private:
    void redraw();
    QWidget* lineRow(const BankLedgerEntry& line, QWidget* parent);

    state::ProviderContainer& container_;
    QList<BankLedgerEntry> lines_;
    QWidget* groups_ = nullptr;
    QVBoxLayout* groupsLayout_ = nullptr;
    QList<QPushButton*> linkButtons_;
    QStringList headings_;
};

} // namespace ravelin::payables
