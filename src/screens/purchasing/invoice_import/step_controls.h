#pragma once

#include <QWidget>

class QPushButton;

namespace ravelin::purchasing {

// The buttons under the open step of the invoice import: a filled "Continue" on every
// step but the last and a text "Back" on every step but the first, each greyed while
// its rule says no.
class StepControls : public QWidget {
    Q_OBJECT
public:
    explicit StepControls(QWidget* parent = nullptr);

    void setStep(int step, int lastStep, bool continueEnabled, bool backEnabled);
    QPushButton* continueButton() const { return continue_; }
    QPushButton* backButton() const { return back_; }

signals:
    void continueClicked();
    void backClicked();

private:
    QPushButton* continue_ = nullptr;
    QPushButton* back_ = nullptr;
};

} // namespace ravelin::purchasing
