/*
 * Classifies a failed write by rethrowing its stored exception and matching the type, following a
 * wrapped cause recursively.
 */
#include "services/online_store/store_outcome_unknown.h"

#include "platform/http_client.h"
#include "services/online_store/shopify_exception.h"

namespace ravelin {

bool outcomeUnknown(std::exception_ptr failure)
{
    try {
        // The pointer must not be null: rethrowing null is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const StoreOutcomeUnknown&) {
        return true;
    } catch (const ProductMadeButIncomplete& e) {
        return outcomeUnknown(e.cause());
    } catch (const platform::TransportError& e) {
        return e.mayHaveArrived();
    } catch (...) {
        return false;
    }
}

} // namespace ravelin
