#pragma once

#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/category_selection.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

class CreditCardPicker;
class GroupedCategoryPicker;
class LinkedInvoiceCard;
class SupplierDropdown;
class VatInputSection;

// "Categorise transaction", for one bank ledger line: its category, its VAT (estimated
// from the category's rate, or exempt), the auto-assign rule made from it or the rule
// that matches it updated, the supplier such a rule names, and for a card repayment the
// card. A line saved under another category than a card repayment loses its card link.
// A failed save leaves the dialog open with its values and says "Failed to save
// category: …".
class CategorisingDialog : public QDialog {
    Q_OBJECT
public:
    CategorisingDialog(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent = nullptr);

    // Opens the dialog over the parent once the rules are loaded.
    static QCoro::Task<> open(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent);

    GroupedCategoryPicker* picker() const { return picker_; }
    QCheckBox* autoAssignBox() const { return autoAssign_; }
    QLabel* autoAssignSubtitle() const { return autoSubtitle_; }
    QLineEdit* patternField() const { return pattern_; }
    SupplierDropdown* supplierField() const { return supplier_; }
    VatInputSection* vatSection() const { return vat_; }
    CreditCardPicker* cardField() const { return card_; }
    LinkedInvoiceCard* linkedInvoice() const { return linked_; }
    QLabel* amountText() const { return amount_; }
    ui::BusyButton* saveButton() const { return save_; }
    const std::optional<BankCategoryRule>& matchedRule() const { return matchedRule_; }
    const CategorySelection& selection() const { return selection_; }
    void choose(const CategorySelection& selection);
    void submit();

private:
    QWidget* summary();
    std::optional<double> rateOf(const CategorySelection& selection) const;
    QString estimateText(const CategorySelection& selection) const;
    bool moneyOut() const { return line_.amount < 0; }
    void redraw();
    void viewInvoice();
    QCoro::Task<> save(CategorySelection selection, bool autoAssign, QString pattern, std::optional<QString> supplierId,
        std::optional<QString> cardId, std::optional<double> vatAmount, bool vatExempt);

    state::ProviderContainer& container_;
    BankLedgerEntry line_;
    CategorySelection selection_;
    std::optional<BankCategoryRule> matchedRule_;
    std::optional<QString> supplierId_;
    std::optional<QString> cardId_;
    QLabel* amount_ = nullptr;
    LinkedInvoiceCard* linked_ = nullptr;
    GroupedCategoryPicker* picker_ = nullptr;
    QCheckBox* autoAssign_ = nullptr;
    QLabel* autoSubtitle_ = nullptr;
    QWidget* patternArea_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    SupplierDropdown* supplier_ = nullptr;
    QWidget* vatArea_ = nullptr;
    VatInputSection* vat_ = nullptr;
    QWidget* cardArea_ = nullptr;
    CreditCardPicker* card_ = nullptr;
    ui::BusyButton* save_ = nullptr;
};

} // namespace ravelin::payables
