/*
 * Fills a receipt with the shop name, address, VAT number and time read from the container at the
 * moment of the call, so two calls for one sale can differ in these.
 */
#include "providers/pos/till_receipt_document.h"

#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "state/provider_container.h"

namespace ravelin {

PosReceipt tillReceiptDocument(state::ProviderContainer& container, const PosLiveReceipt& paid)
{
    PosReceipt receipt;
    receipt.shopName = container.read(brandingProvider).shopName;
    receipt.businessAddress = container.read(businessAddressProvider);
    receipt.vatNumber = container.read(vatNumberProvider).trimmed();
    receipt.date = container.read(clockProvider)();
    receipt.sale = paid;
    receipt.thermal = paid.thermal;
    return receipt;
}

} // namespace ravelin
