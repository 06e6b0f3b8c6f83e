/*
 * Defines a disposable provider whose value is an empty struct, with nothing to read from it.
 */
#include "providers/customer_display_publisher_provider.h"

namespace ravelin {

const state::Provider<CustomerDisplayPublisher> customerDisplayPublisherProvider(
    QStringLiteral("customerDisplayPublisherProvider"), [](state::Ref&) { return CustomerDisplayPublisher{}; },
    state::Lifetime::Disposable);

} // namespace ravelin
