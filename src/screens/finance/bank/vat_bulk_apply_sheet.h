#pragma once

#include "models/payables/bank_ledger_entry.h"

#include <QDialog>
#include <QList>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Review VAT Estimates": the lines given, each with its VAT estimated from its
// category's rate (fixed as the sheet opens), to leave out or correct, and "Apply N",
// which writes the amounts of the lines kept in one batched update and tells how many
// lines it wrote. A line kept at a category rated 0 has no VAT to estimate: it is marked
// exempt, so that it leaves the lines waiting for VAT. A failed write leaves the sheet as
// it was, to apply again.
class VatBulkApplySheet : public QDialog {
    Q_OBJECT
public:
    VatBulkApplySheet(state::ProviderContainer& container, QList<BankLedgerEntry> lines, QWidget* parent = nullptr);

    ui::BusyButton* applyButton() const { return apply_; }
    QCheckBox* selectAll() const { return all_; }
    QCheckBox* includedBox(int row) const { return included_[row]; }
    QLineEdit* vatField(int row) const { return vat_[row]; }
    // What "Apply" writes now: the amounts by line id, and the lines marked exempt.
    struct Writes {
        QMap<QString, double> vatOf;
        QStringList exemptIds;
    };
    Writes writes() const;
    static QString appliedText(int lines);

private:
    void redrawCounts();
    void apply();

    state::ProviderContainer& container_;
    QList<BankLedgerEntry> lines_;
    QList<std::optional<double>> rates_;
    QList<QCheckBox*> included_;
    QList<QLineEdit*> vat_;
    QCheckBox* all_ = nullptr;
    ui::BusyButton* apply_ = nullptr;
};

} // namespace ravelin::payables
