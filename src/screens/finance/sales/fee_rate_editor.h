#pragma once

#include "models/sales/payment_rate_config.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::sales {

// Adds a card-fee rate or edits one: its method (fixed once added), display name and
// the percentage and fixed parts online and in person, the percentages typed as
// percentages. The sheet stays open until the rate is stored; a failed save shows
// "Save failed: " and the reason there, keeping what was typed.
class FeeRateEditor : public QDialog {
    Q_OBJECT
public:
    FeeRateEditor(state::ProviderContainer& container, std::optional<PaymentMethodRate> rate, QWidget* parent = nullptr);

    QLineEdit* methodField() const { return method_; }
    QLineEdit* displayNameField() const { return displayName_; }
    QLineEdit* onlineRateField() const { return onlineRate_; }
    QLineEdit* onlineFixedField() const { return onlineFixed_; }
    QLineEdit* inPersonRateField() const { return inPersonRate_; }
    QLineEdit* inPersonFixedField() const { return inPersonFixed_; }
    ui::BusyButton* saveButton() const { return save_; }
    // The check messages and the save failure, by field ("method", "onlineRate", …, "save").
    QString message(const QString& field) const;

    // The rate the form gives, or none (with its messages shown) when it is not valid.
    std::optional<PaymentMethodRate> typedRate();
    void submit();

private:
    QLineEdit* addField(const QString& label, const QString& key, QWidget* host, class QBoxLayout* into,
        const QString& prefix = {}, const QString& suffix = {});

    state::ProviderContainer& container_;
    QLineEdit* method_ = nullptr;
    QLineEdit* displayName_ = nullptr;
    QLineEdit* onlineRate_ = nullptr;
    QLineEdit* onlineFixed_ = nullptr;
    QLineEdit* inPersonRate_ = nullptr;
    QLineEdit* inPersonFixed_ = nullptr;
    QHash<QString, QLabel*> messages_;
    ui::BusyButton* save_ = nullptr;
};

} // namespace ravelin::sales
