/*
 * Declares a settings page whose controls are kept as plain pointers and handed out through const
 * getters, so other code can reach a single field without searching the widget tree. The getters
 * pass on what the members hold, which is null until the code that builds the page has set them.
 * Saving, test mode and the choice of bar location stay private.
 */
#pragma once

#include "state/provider_container.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::settings {

class ChoiceField;
class SegmentedChoice;
class SwitchRow;

// The third tab: scanning, card payments, tips, receipts and the receipt printer,
// the customer display, loyalty, card fees and the bar.
class PosBarTab : public QWidget {
    Q_OBJECT
public:
    explicit PosBarTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Defined outside the class, so they are not constant expressions; another static object's
    // initialiser must not count on them being constructed already.
    static const QString kTestModeTitle;
    static const QString kTestModeWord;
    static const QString kTestModeBody;

    ChoiceField* scanPause() const { return scanPause_; }
    ui::FormField* stripeLocationId() const { return stripeLocationId_; }
    SwitchRow* testMode() const { return testMode_; }
    QPushButton* resetPairing() const { return resetPairing_; }
    QLabel* loyaltyText() const { return loyaltyText_; }
    QToolButton* loyaltyMinus() const { return loyaltyMinus_; }
    QToolButton* loyaltyPlus() const { return loyaltyPlus_; }
    ui::FormField* feePercent() const { return feePercent_; }
    ui::FormField* perTransactionFee() const { return perTransactionFee_; }
    ChoiceField* barLocation() const { return barLocation_; }
    SegmentedChoice* menuPaperSize() const { return menuPaperSize_; }

private:
    void buildPointOfSale(QVBoxLayout* column);
    void buildScannerAndDisplay(QVBoxLayout* column);
    void buildLoyaltyAndFees(QVBoxLayout* column);
    void buildBar(QVBoxLayout* column);
    void fillAfterFirstFrame();
    void showTestMode(bool on);
    void turnTestMode(bool on);
    void saveFees();
    void showBarLocations();
    // The id is a QVariant because that is the type ChoiceField stores with each entry and sends
    // with its chosen signal.
    void chooseBarLocation(const QVariant& id);

    // Held by reference and not owned, so the container must outlive this widget.
    state::ProviderContainer& container_;
    ChoiceField* scanPause_ = nullptr;
    ui::FormField* stripeLocationId_ = nullptr;
    SwitchRow* testMode_ = nullptr;
    QPushButton* resetPairing_ = nullptr;
    QLabel* loyaltyText_ = nullptr;
    QToolButton* loyaltyMinus_ = nullptr;
    QToolButton* loyaltyPlus_ = nullptr;
    ui::FormField* feePercent_ = nullptr;
    ui::FormField* perTransactionFee_ = nullptr;
    ChoiceField* barLocation_ = nullptr;
    SegmentedChoice* menuPaperSize_ = nullptr;
};

} // namespace ravelin::settings
