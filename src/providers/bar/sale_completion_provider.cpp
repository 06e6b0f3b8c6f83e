#include "providers/bar/sale_completion_provider.h"

#include "services/bar/sale_completion.h"

namespace ravelin {

const state::Provider<std::shared_ptr<SaleCompletion>> saleCompletionProvider(
    QStringLiteral("saleCompletionProvider"), [](state::Ref&) { return std::make_shared<SaleCompletion>(); });

} // namespace ravelin
