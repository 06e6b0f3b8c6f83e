#pragma once

#include "models/pos/pos_payment.h"
#include "utils/pos/tip_selection.h"
#include "services/shell/keep_screen_awake.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::pos {

// One tip choice: its label over its sub-line; a selected card is filled and ticked.
class TipCard : public QPushButton {
    Q_OBJECT
public:
    TipCard(const QString& label, QWidget* parent);

    QString label() const;
    QString subLine() const;
    bool isSelected() const { return selected_; }
    void present(const QString& subLine, bool selected);

private:
    QLabel* label_ = nullptr;
    QLabel* sub_ = nullptr;
    QLabel* check_ = nullptr;
    bool selected_ = false;
};

// The full-window page "/pos/tip": the customer picks a gratuity on the sale value and
// the page hands the sale on to "/pos/payment" with that tip. Going back leaves the sale
// without one. While it exists the till's idle watch runs.
class TipSelectionScreen : public QWidget, private KeepScreenAwake {
    Q_OBJECT
public:
    TipSelectionScreen(
        state::ProviderContainer& container, navigation::Router& router, PosPaymentArgs args, QWidget* parent = nullptr);
    // A tab's ending was claimed for its payment: freed when the page goes without one.
    ~TipSelectionScreen() override;

    const TipSelection& selection() const { return selection_; }
    // The six preset cards and then "Custom".
    const QList<TipCard*>& cards() const { return cards_; }
    QLineEdit* customField() const { return customField_; }
    // Why the custom text is refused; hidden while it is not.
    QLabel* customMessage() const { return customMessage_; }
    QToolButton* poundsToggle() const { return pounds_; }
    QToolButton* percentToggle() const { return percent_; }
    QPushButton* proceedButton() const { return proceed_; }
    QLabel* gratuityAmount() const { return gratuity_; }
    QLabel* totalToCharge() const { return total_; }

    // Hands the sale with the current tip to the payment page.
    void proceed();

private:
    QWidget* buildSummary(QWidget* parent);
    QWidget* buildCustomRow(QWidget* parent);
    void choose(int card);
    void setCustomInPercent(bool inPercent);
    void onCustomEdited(const QString& typed);
    void refresh();

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    PosPaymentArgs args_;
    bool proceeded_ = false;
    TipSelection selection_;
    QList<TipOption> options_;
    QList<TipCard*> cards_;
    QWidget* customRow_ = nullptr;
    QLineEdit* customField_ = nullptr;
    QLabel* customMessage_ = nullptr;
    QLabel* prefix_ = nullptr;
    QLabel* suffix_ = nullptr;
    QToolButton* pounds_ = nullptr;
    QToolButton* percent_ = nullptr;
    QLabel* gratuityCaption_ = nullptr;
    QLabel* gratuity_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* proceed_ = nullptr;
};

} // namespace ravelin::pos
