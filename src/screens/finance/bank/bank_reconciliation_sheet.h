#pragma once

#include "utils/payables/bank_reconciliation.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Bank Reconciliation": the last statement's closing balance against the ledger's
// balance on that statement's last day, the variance between them, and the statements
// that state a closing balance. It follows the statements, the ledger and the bank
// settings while shown.
class BankReconciliationSheet : public QDialog {
    Q_OBJECT
public:
    explicit BankReconciliationSheet(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The value of the figure row of that label ("Variance"); empty when there is none.
    QString figure(const QString& label) const;
    // The colour the variance is shown in.
    const QColor& varianceColour() const { return varianceColour_; }
    bool showsReconciled() const;
    bool showsNote() const;
    // The imported statements' rows, top to bottom: period, opening line and closing.
    QStringList statementRows() const;
    QString bankName() const;

private:
    void redraw();
    void addFigure(QVBoxLayout* card, const QString& label, const QString& value, const QColor& colour = {}, bool bold = false);

    state::ProviderContainer& container_;
    BankReconciliation figures_;
    QColor varianceColour_;
    QLabel* bankName_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
};

} // namespace ravelin::payables
