/*
 * Edits the reorder cart by copying the state, changing the copy and handing it to setState.
 * Removing a line or changing its quantity first asks holds whether the line is there, so the
 * later cart[supplierId] finds an existing list and adds no empty one. Removals that find nothing
 * republish the cart instead.
 */
#include "providers/purchasing/reorder_cart_provider.h"

#include <algorithm>

namespace ravelin {

void ReorderCartNotifier::addOrUpdate(const QString& supplierId, const SupplierOrderLine& line)
{
    ReorderCart cart = state();
    // Inserts an empty list for a new supplier; a line always follows, so no supplier is left
    // without lines.
    QList<SupplierOrderLine>& lines = cart[supplierId];
    const auto same = std::find_if(lines.begin(), lines.end(),
        [&](const SupplierOrderLine& held) { return held.shopifyVariantId == line.shopifyVariantId; });
    // The whole line is replaced in its place, quantity included: 2 cases held and 5 passed in
    // gives 5, not 7.
    if (same != lines.end())
        *same = line;
    else
        lines.append(line);
    setState(std::move(cart));
}

void ReorderCartNotifier::clearSupplier(const QString& supplierId)
{
    if (!state().contains(supplierId)) {
        republish();
        return;
    }
    ReorderCart cart = state();
    cart.remove(supplierId);
    setState(std::move(cart));
}

void ReorderCartNotifier::remove(const QString& supplierId, const QString& variantId)
{
    if (!holds(state(), supplierId, variantId)) {
        republish();
        return;
    }
    ReorderCart cart = state();
    QList<SupplierOrderLine>& lines = cart[supplierId];
    lines.removeIf([&](const SupplierOrderLine& line) { return line.shopifyVariantId == variantId; });
    if (lines.isEmpty())
        cart.remove(supplierId);
    setState(std::move(cart));
}

void ReorderCartNotifier::updateQty(const QString& supplierId, const QString& variantId, int quantity)
{
    // Checked before the quantity, so a 0 for a missing line stops here and never reaches remove,
    // which would republish.
    if (!holds(state(), supplierId, variantId))
        return;
    if (quantity <= 0) {
        remove(supplierId, variantId);
        return;
    }
    ReorderCart cart = state();
    for (SupplierOrderLine& line : cart[supplierId]) {
        if (line.shopifyVariantId == variantId)
            line.casesOrdered = quantity;
    }
    setState(std::move(cart));
}

void ReorderCartNotifier::republish()
{
    // The same lines, told again: watchers that asked for a change hear back.
    editState([](ReorderCart&) {});
}

bool ReorderCartNotifier::holds(const ReorderCart& cart, const QString& supplierId, const QString& variantId)
{
    // constFind leaves the cart unchanged for an unknown supplier.
    const auto it = cart.constFind(supplierId);
    return it != cart.constEnd()
        && std::any_of(it->cbegin(), it->cend(),
            [&](const SupplierOrderLine& line) { return line.shopifyVariantId == variantId; });
}

const state::NotifierProvider<ReorderCartNotifier> reorderCartProvider(QStringLiteral("reorderCartProvider"));

} // namespace ravelin
