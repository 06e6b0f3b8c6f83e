#pragma once

#include "models/accounting_config.h"
#include "screens/finance/accounting/accounting_settings_form.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::finance {

// The store's accounting settings as a form. The accounting choices, the price base
// and the gift-card switch are saved the moment they change, with whatever was typed;
// typed fields and the pension controls are saved with "Save accounting settings".
// While the form is untouched it follows the stored settings; once typed into, it
// keeps what was typed. Nothing is saved before the stored settings have been read,
// so a form of defaults never replaces them; after a failed read it offers to try
// again.
class AccountingSettingsBody : public QWidget {
    Q_OBJECT
public:
    explicit AccountingSettingsBody(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool isDirty() const { return dirty_; }
    const std::optional<AccountingConfig>& workingCopy() const { return working_; }
    // The field of that label ("Shots per 70cl" …); null for an unknown label.
    QLineEdit* field(const QString& label) const { return fields_.value(label); }
    QRadioButton* option(const QString& label) const { return options_.value(label); }
    QPushButton* retailBase() const { return retail_; }
    QPushButton* costBase() const { return cost_; }
    QCheckBox* giftCards() const { return giftCards_; }
    QCheckBox* pensionSwitch() const { return pension_; }
    QCheckBox* qualifyingEarnings() const { return qualifying_; }
    QComboBox* taxRelief() const { return relief_; }
    QWidget* pensionFields() const { return pensionFields_; }
    QLabel* minimumWarning() const { return minimum_; }
    // Beside the shot price divisor while its text is refused.
    QLabel* divisorProblemNote() const { return divisorProblem_; }
    QLabel* loadNote() const { return loadNote_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* saveButton() const;

    AccountingSettingsFields typed() const;
    QCoro::Task<> save();

private:
    QLineEdit* addField(const QString& label, const QString& allowed, QWidget* parent);
    void follow();
    void syncFrom(const AccountingConfig& config);
    // Applies an immediate choice with what was typed, and saves it without waiting.
    void choose(const std::function<void(AccountingConfig&)>& change);
    // A failed save of a choice is shown as the button's is.
    static QCoro::Task<> savingChoice(QPointer<AccountingSettingsBody> self, QCoro::Task<> saving);
    void changePension(const std::function<void(PensionSchemeConfig&)>& change);
    void redraw();

    state::ProviderContainer& container_;
    std::optional<AccountingConfig> working_;
    bool dirty_ = false;
    bool saving_ = false;

    QMap<QString, QLineEdit*> fields_;
    QMap<QString, QRadioButton*> options_;
    QWidget* form_ = nullptr;
    QPushButton* retail_ = nullptr;
    QPushButton* cost_ = nullptr;
    QCheckBox* giftCards_ = nullptr;
    QCheckBox* pension_ = nullptr;
    QWidget* pensionFields_ = nullptr;
    QLabel* minimum_ = nullptr;
    QLabel* divisorProblem_ = nullptr;
    QComboBox* relief_ = nullptr;
    QLabel* reliefNote_ = nullptr;
    QCheckBox* qualifying_ = nullptr;
    QLabel* loadNote_ = nullptr;
    QPushButton* retry_ = nullptr;
    ui::BusyButton* save_ = nullptr;
};

} // namespace ravelin::finance
