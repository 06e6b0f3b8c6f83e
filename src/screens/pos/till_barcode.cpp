#include "screens/pos/till_barcode.h"

#include "models/online_store/shopify_order.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/pos/pos_cart_provider.h"
#include "screens/pos/variant_picker_dialog.h"
#include "services/pos/barcode_match.h"
#include "state/provider_container.h"
#include "widgets/transient_message.h"

#include <QPointer>

namespace ravelin::pos {

void addTillVariant(state::ProviderContainer& container, const VariantChoice& choice)
{
    const ShopifyProduct& product = *choice.product;
    // Read from the preferences when a settings reload has just put the holders back
    // to their default, so a line is never sold from no location for that moment.
    const std::optional<QString> source = sourceLocationForLine(product.title, choice.variant,
        container.notifier(barLocationIdProvider).ensureLoaded(),
        container.notifier(shopLocationIdProvider).ensureLoaded());
    container.notifier(posCartProvider)
        .addItem(product.title, source, choice.variant.id, choice.variant.title, poundsOf(choice.variant.price),
            product.imageUrl);
}

void handleTillBarcode(
    state::ProviderContainer& container, const QString& code, const Catalogue& products, QWidget* parent)
{
    const VariantChoices matches = matchBarcode(code, products);
    if (matches.isEmpty()) {
        ui::showTransientMessage(parent, QStringLiteral("No product found for barcode: ") + code);
        return;
    }
    if (matches.size() == 1) {
        addTillVariant(container, matches.first());
        return;
    }
    openVariantPicker(QStringLiteral("Select variant"), matches,
        [&container](const VariantChoice& choice) { addTillVariant(container, choice); }, parent);
}

} // namespace ravelin::pos
