/*
 * Supplies the shared SaleCompletion, which is built without arguments and watches no other
 * provider.
 */
#include "providers/sale_completion_provider.h"

#include "services/sale_completion.h"

namespace ravelin {

const state::Provider<std::shared_ptr<SaleCompletion>> saleCompletionProvider(
    QStringLiteral("saleCompletionProvider"), [](state::Ref&) { return std::make_shared<SaleCompletion>(); });

} // namespace ravelin
