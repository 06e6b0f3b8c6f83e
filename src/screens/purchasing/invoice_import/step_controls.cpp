/*
 * Builds the row with the two step buttons and passes their clicks on as signals; setStep() sets
 * what shows and can be pressed, and no step is remembered here.
 */
#include "screens/purchasing/invoice_import/step_controls.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ravelin::purchasing {

StepControls::StepControls(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    continue_ = new QPushButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("stepContinue"));
    continue_->setDefault(true);
    back_ = new QPushButton(QStringLiteral("Back"), this);
    back_->setObjectName(QStringLiteral("stepBack"));
    back_->setFlat(true);
    connect(continue_, &QPushButton::clicked, this, &StepControls::continueClicked);
    connect(back_, &QPushButton::clicked, this, &StepControls::backClicked);
    row->addWidget(continue_);
    row->addWidget(back_);
    row->addStretch();
}

void StepControls::setStep(int step, int lastStep, bool continueEnabled, bool backEnabled)
{
    // Steps count from 0: with lastStep 3, step 0 shows Continue alone, steps 1 and 2 show both,
    // and step 3 shows Back alone.
    continue_->setVisible(step < lastStep);
    continue_->setEnabled(continueEnabled);
    back_->setVisible(step > 0);
    back_->setEnabled(backEnabled);
}

} // namespace ravelin::purchasing
