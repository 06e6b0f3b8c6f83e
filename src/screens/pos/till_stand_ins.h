#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// The till header's clock-in button. Staff time keeps no employee records yet, and
// the button shows nothing for a user without one.
QWidget* clockInButtonStandIn(QWidget* parent);

// Moving a bottle from the shop's stock to the bar's: not available yet, and said so.
void openTransferToBar(QWidget* parent);

// Marks this till as driving a customer display, then opens the pairing, which says
// that pairing is not available yet.
void showPairCustomerDisplayDialog(state::ProviderContainer& container, QWidget* parent);

// The till's help.
void openTillHelp(QWidget* parent);

// What a cart panel shows.
enum class TillCartSection { full, cartOnly, actions };

// The till cart's panel: its lines' count, the amount due and Checkout, which runs
// the checkout action; without one, or while busy, Checkout is disabled.
class TillCartPanel : public QWidget {
    Q_OBJECT
public:
    TillCartPanel(state::ProviderContainer& container, TillCartSection section, bool compact, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setCheckoutAction(std::function<void()> action);
    QPushButton* checkoutButton() const { return checkout_; }

private:
    void refresh();

    state::ProviderContainer& container_;
    bool busy_ = false;
    std::function<void()> action_;
    QLabel* summary_ = nullptr;
    QPushButton* checkout_ = nullptr;
};

} // namespace ravelin::pos
