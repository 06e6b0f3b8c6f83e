#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/invoice.h"
#include "utils/payables/invoice_link_candidates.h"

#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Link to Invoice": the line's description, amount and date, the open invoices (or
// expense receipts, for an expense line) it can be linked to, nearest amount first with
// the close matches marked, narrowed to its suggested supplier (or payee) until "Show
// all" is pressed, and "Link", which answers the invoice chosen. It records nothing.
class InvoiceLinkPickerDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceLinkPickerDialog(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent = nullptr);

    // Opens the picker over the parent and gives the invoice chosen; none when it was
    // cancelled or dismissed.
    static QCoro::Task<std::optional<Invoice>> pick(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent);

    const QList<LinkCandidate>& candidates() const { return candidates_; }
    // The filter row's text and its button; both hidden without a suggested party.
    QLabel* filterText() const { return filterText_; }
    QPushButton* filterButton() const { return filterButton_; }
    QLabel* emptyText() const { return empty_; }
    QPushButton* linkButton() const { return link_; }
    // The subtitle of the listed row, as shown.
    QLabel* subtitleAt(int row) const;
    // Selects the listed row, as a tap on it does.
    void select(int row);
    const std::optional<Invoice>& selected() const { return selected_; }
    bool showsAll() const { return showAll_; }

private:
    QWidget* header();
    // Works the candidates out again from the lists as they are, and redraws them.
    void redraw();
    void redrawFilter();

    state::ProviderContainer& container_;
    BankLedgerEntry line_;
    bool showAll_ = false;
    std::optional<Invoice> selected_;
    QList<LinkCandidate> candidates_;
    QLabel* filterText_ = nullptr;
    QPushButton* filterButton_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> rowWidgets_;
    QLabel* empty_ = nullptr;
    QPushButton* link_ = nullptr;
};

} // namespace ravelin::payables
