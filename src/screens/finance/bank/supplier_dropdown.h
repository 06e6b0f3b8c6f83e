#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Supplier (for invoice matching)": "— None —", then the suppliers by name in plain
// character order (capitals first), following the supplier list. A chosen id that no
// supplier has is kept, listed as "Unknown supplier", so that it is not dropped unseen.
class SupplierDropdown : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const std::optional<QString>&)>;

    SupplierDropdown(state::ProviderContainer& container, std::optional<QString> supplierId, Change onChange, QWidget* parent = nullptr);

    void setSupplierId(std::optional<QString> supplierId);
    std::optional<QString> supplierId() const { return supplierId_; }
    QComboBox* field() const { return box_; }
    // The items' texts, in order.
    QStringList items() const;

private:
    void redraw();

    state::ProviderContainer& container_;
    std::optional<QString> supplierId_;
    Change onChange_;
    QComboBox* box_ = nullptr;
};

} // namespace ravelin::payables
