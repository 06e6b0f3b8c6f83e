/*
 * Defines the provider of the card reader's state, initially not connected.
 */
#include "providers/card_reader_provider.h"

namespace ravelin {

const state::NotifierProvider<StripeTerminalNotifier> stripeTerminalProvider(QStringLiteral("stripeTerminalProvider"));

} // namespace ravelin
