/*
 * Turns a caught exception or a stored exception pointer into message text.
 */
#include "platform/error.h"

namespace ravelin {

QString errorMessage(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString errorMessage(std::exception_ptr error)
{
    // A null pointer means no error and gives an empty string.
    if (!error)
        return {};
    // A stored exception can only be examined by throwing it again.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorMessage(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace ravelin
