#pragma once

#include "utils/pricing/price_updates.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ravelin::pricing {

// "Custom price — N variants": a target margin (the initial mode, "30.0") or one typed
// price for the chosen rows, with a preview of the first five. Rebuilt at every edit;
// "Apply" only for a value that applies.
class CustomPriceDialog : public QDialog {
    Q_OBJECT
public:
    CustomPriceDialog(QList<PricingRow> rows, QWidget* parent = nullptr);

    QRadioButton* marginMode() const { return margin_; }
    QRadioButton* manualMode() const { return manual_; }
    QLineEdit* valueField() const { return value_; }
    QPushButton* applyButton() const { return apply_; }
    QList<QLabel*> previewLines() const { return previews_; }
    QLabel* moreLine() const { return more_; }
    QLabel* skipNote() const { return note_; }

    // The choice once "Apply" closed the dialog; none otherwise.
    std::optional<CustomPriceChoice> choice() const { return choice_; }

private:
    void setManual(bool manual);
    void refresh();

    QList<PricingRow> rows_;
    bool isManual_ = false;
    QRadioButton* margin_ = nullptr;
    QRadioButton* manual_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    QLineEdit* value_ = nullptr;
    QList<QLabel*> previews_;
    QLabel* more_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* apply_ = nullptr;
    std::optional<CustomPriceChoice> choice_;
};

} // namespace ravelin::pricing
