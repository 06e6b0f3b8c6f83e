#pragma once

#include "platform/error.h"

#include <QString>

#include <exception>

namespace ravelin {

// A failure's message as the sales screens show it: without the "Exception: " that
// some failures carry in front.
inline QString shownError(const std::exception_ptr& error)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString text = errorMessage(error);
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

} // namespace ravelin
