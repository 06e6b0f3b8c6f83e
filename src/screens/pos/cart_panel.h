#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ravelin {
struct PosCartState;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
} // namespace ravelin::ui

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

// What a cart panel shows: everything (the phone layout), the lines and footer (the
// wide layout's right-hand column), or the actions and status (under the product list).
enum class CartSection { full, cartOnly, actions };

// The till cart and every action on it. It changes nothing itself: each action is a
// call on the cart or parked-carts notifier, and the panel rebuilds from the cart after
// every change (while hidden it only notes the change and rebuilds when shown).
class CartPanel : public QWidget {
    Q_OBJECT
public:
    CartPanel(state::ProviderContainer& container, CartSection section, bool compact, QWidget* parent = nullptr);

    CartSection section() const { return section_; }
    // The till's checkout; none disables Checkout, as does an empty cart.
    void setCheckoutAction(std::function<void()> action);
    // While busy, Checkout shows a spinner and cannot be pressed.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The Checkout button of the footer, when this section shows one.
    ui::BusyButton* checkoutButton() const { return checkout_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changed();
    // A catalogue change rebuilds the panel only when a line's stock shown changes.
    void catalogueChanged();
    void rebuild();
    // Each line's stock, in cart order (see lineStock).
    QList<std::optional<qint64>> lineStocks(const PosCartState& cart) const;
    QWidget* heading(const PosCartState& cart, qsizetype parked, QWidget* parent);
    QWidget* actionBar(const PosCartState& cart, qsizetype parked, bool customerDiscount, bool cartManage, QWidget* parent);
    QWidget* statusRow(const PosCartState& cart, QWidget* parent);
    QWidget* customerRow(const PosCartState& cart, QWidget* parent);
    QWidget* discountRow(const PosCartState& cart, QWidget* parent);
    QWidget* lines(const PosCartState& cart, bool newestFirst, QWidget* parent);
    QWidget* emptyState(QWidget* parent);
    QWidget* footer(const PosCartState& cart, QWidget* parent);
    void updateCheckout();
    ProductThumbnails* thumbnails();

    state::ProviderContainer& container_;
    CartSection section_;
    bool compact_;
    std::function<void()> checkoutAction_;
    bool busy_ = false;
    bool dirty_ = true;
    bool cartEmpty_ = true;
    // The stock each line showed when the panel was last built, in cart order.
    QList<std::optional<qint64>> lineStocks_;
    QVBoxLayout* root_ = nullptr;
    QWidget* content_ = nullptr;
    ui::BusyButton* checkout_ = nullptr;
    ProductThumbnails* thumbnails_ = nullptr;
};

} // namespace ravelin::pos
