/*
 * Makes the container's one SaleCompletion, reading its two inputs rather than watching them, so
 * that a change of either does not replace the object and its record.
 */
#include "providers/bar/sale_completion_provider.h"

#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "services/bar/sale_completion.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<SaleCompletion>> saleCompletionProvider(
    QStringLiteral("saleCompletionProvider"), [](state::Ref& ref) {
        return std::make_shared<SaleCompletion>(ref.read(lostAnswerPausesProvider), ref.read(clockProvider));
    });

} // namespace ravelin
