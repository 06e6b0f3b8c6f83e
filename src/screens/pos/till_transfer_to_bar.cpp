/*
 * Opens the transfer dialog with two links to the till's cart: a function listing its variant ids
 * and the cart's notifier.
 */
#include "screens/pos/till_transfer_to_bar.h"

#include "providers/pos/pos_cart_provider.h"
#include "screens/bar/transfer_to_bar_dialog.h"
#include "state/provider_container.h"

namespace ravelin::pos {

void openTransferToBar(state::ProviderContainer& container, QWidget* parent)
{
    // Reads the cart afresh at each call; the container must outlive it.
    bar::TillCartLines cart{[&container] {
                                QStringList ids;
                                for (const PosCartItem& item : container.read(posCartProvider).items)
                                    ids.append(item.variantId);
                                return ids;
                            },
        &container.notifier(posCartProvider)};
    bar::openTransferToBar(container, std::move(cart), parent);
}

} // namespace ravelin::pos
