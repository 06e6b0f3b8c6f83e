#pragma once

#include "platform/error.h"

#include <exception>

namespace ravelin {

// A write whose answer never came back clear (a time-out, a broken connection, a
// server failure or an unreadable answer after the request may have reached the
// store): the store may or may not have done it. Not a refusal: the caller finds out
// from the store what happened before it sends the write again. The message names the
// write and why its outcome is not known.
class StoreOutcomeUnknown : public Error {
public:
    StoreOutcomeUnknown(QString action, QString cause)
        : Error(QStringLiteral("%1 may have been done: no clear answer came back from the online store (%2).").arg(action, cause))
        , action_(std::move(action))
        , cause_(std::move(cause))
    {
    }

    // What was sent, as a phrase that starts a sentence ("The gift card debit").
    const QString& action() const { return action_; }
    // Why no answer is known ("HTTP 503", "… did not respond within 10 seconds").
    const QString& cause() const { return cause_; }

private:
    QString action_;
    QString cause_;
};

// True when a write's failure leaves its outcome unknown: StoreOutcomeUnknown, or a
// transport failure after the request may have reached the store. A refusal, or a
// request that never left, is false: nothing was done.
bool outcomeUnknown(std::exception_ptr failure);

} // namespace ravelin
