#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Credit card": "— not linked —", then the active cards in the card list's order; it
// opens on the card given (no item is chosen for a card no longer active) and gives the
// card chosen, or none.
class CreditCardPicker : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const std::optional<QString>&)>;

    CreditCardPicker(state::ProviderContainer& container, std::optional<QString> cardId, Change onChange, QWidget* parent = nullptr);

    QComboBox* field() const { return box_; }
    QStringList items() const;

private:
    void redraw();

    state::ProviderContainer& container_;
    std::optional<QString> cardId_;
    Change onChange_;
    QComboBox* box_ = nullptr;
};

} // namespace ravelin::payables
