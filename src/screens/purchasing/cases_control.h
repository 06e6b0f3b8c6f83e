#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace ravelin::purchasing {

// A quantity stepper: minus (while above 1), the quantity in a small outlined box, plus
// (while below 99). A quantity above 99, as a bottle suggestion may give, is shown and
// can be lowered but not raised. Each press calls onChange with the new quantity; the
// shown quantity changes only through setQuantity.
class CasesControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMost = 99;

    CasesControl(int quantity, std::function<void(int)> onChange, QWidget* parent = nullptr);

    int quantity() const { return quantity_; }
    void setQuantity(int quantity);
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    QLabel* quantityText() const { return text_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    int quantity_ = 1;
    std::function<void(int)> onChange_;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    QLabel* text_ = nullptr;
};

} // namespace ravelin::purchasing
