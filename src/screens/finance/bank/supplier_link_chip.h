#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/expense_payee.h"
#include "models/payables/invoice.h"
#include "models/suppliers/supplier.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// What a line's link chip shows, first match winning: linked (teal), a suggestion waiting
// to be confirmed (amber), or nothing known (grey).
struct LinkChipLook {
    enum class Tone { teal, amber, grey };

    QString label;
    QString icon;
    Tone tone = Tone::grey;
    // A tap opens the invoice picker.
    bool opensPicker = false;

    bool operator==(const LinkChipLook&) const = default;
};

LinkChipLook linkChipLook(const BankLedgerEntry& line, const QList<Invoice>& invoices, const QList<Supplier>& suppliers,
    const QList<ExpensePayee>& payees);

// The chip of a supplier-payment or expense line: what the line is linked to, or the
// supplier or payee suggested for it; a tap on an unlinked line opens the picker and
// records the link chosen. It redraws as the invoice, supplier and payee lists change;
// the row that shows it gives it the line again after the ledger changes.
class SupplierLinkChip : public QWidget {
    Q_OBJECT
public:
    SupplierLinkChip(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent = nullptr);

    void setLine(BankLedgerEntry line);
    const LinkChipLook& look() const { return look_; }
    QLabel* label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void redraw();

    state::ProviderContainer& container_;
    BankLedgerEntry line_;
    LinkChipLook look_;
    QLabel* label_ = nullptr;
    QLabel* icon_ = nullptr;
};

} // namespace ravelin::payables
