/*
 * Builds a failure's text by rethrowing it and choosing on its type, with the catch-all last. The
 * pointer must hold an exception, as rethrowing a null one is undefined.
 */
#include "services/stock/stock_take_errors.h"

#include "services/online_store/shopify_exception.h"

namespace ravelin {

QString StockTakeError::textOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StockTakeError& e) {
        return QStringLiteral("Exception: ") + e.message();
    } catch (const ShopifyException& e) {
        return e.text();
    } catch (...) {
        return errorMessage(std::current_exception());
    }
}

} // namespace ravelin
