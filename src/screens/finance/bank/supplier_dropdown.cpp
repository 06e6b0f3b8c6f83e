/*
 * Offers the suppliers in a combo box and remembers the chosen one by id. supplierId_ is the
 * lasting state: the list is rebuilt around it whenever the suppliers change or another id is set.
 * Only a pick by the user goes the other way, writing the id and calling onChange_.
 */
#include "screens/finance/bank/supplier_dropdown.h"

#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::payables {

SupplierDropdown::SupplierDropdown(
    state::ProviderContainer& container, std::optional<QString> supplierId, Change onChange, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId)), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("supplierDropdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Supplier (for invoice matching)"), this));
    box_ = new QComboBox(this);
    column->addWidget(box_);
    auto* help = new QLabel(QStringLiteral("Links this rule to a supplier so payments can be auto-matched to invoices"), this);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: palette(dark);"));
    column->addWidget(help);
    // activated answers to the user alone, not to setCurrentIndex, so neither setSupplierId nor a
    // redraw reaches onChange_. It also fires when the same item is picked again.
    connect(box_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = box_->itemData(index);
        supplierId_ = id.isNull() ? std::nullopt : std::optional(id.toString());
        if (onChange_)
            onChange_(supplierId_);
    });
    ui::follow(this, container_, suppliersProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

void SupplierDropdown::setSupplierId(std::optional<QString> supplierId)
{
    supplierId_ = std::move(supplierId);
    redraw();
}

void SupplierDropdown::redraw()
{
    QList<Supplier> suppliers = container_.read(suppliersProvider);
    std::stable_sort(suppliers.begin(), suppliers.end(), [](const Supplier& a, const Supplier& b) { return a.name < b.name; });
    // Clearing and refilling moves the current index several times; the blocker hides those steps
    // from listeners on the box.
    const QSignalBlocker quiet(box_);
    box_->clear();
    box_->addItem(QStringLiteral("\u2014 None \u2014"), QVariant());
    int chosen = 0;
    for (const Supplier& supplier : suppliers) {
        box_->addItem(supplier.name, supplier.id);
        if (supplierId_ == supplier.id)
            chosen = box_->count() - 1;
    }
    // Index 0 is the "None" entry, so it doubles as "not found" here. With two suppliers, an
    // unknown id lands at index 3. The item carries that id, so picking it keeps the link.
    if (supplierId_ && chosen == 0) {
        box_->addItem(QStringLiteral("Unknown supplier"), *supplierId_);
        chosen = box_->count() - 1;
    }
    box_->setCurrentIndex(chosen);
}

QStringList SupplierDropdown::items() const
{
    QStringList texts;
    for (int i = 0; i < box_->count(); ++i)
        texts << box_->itemText(i);
    return texts;
}

} // namespace ravelin::payables
