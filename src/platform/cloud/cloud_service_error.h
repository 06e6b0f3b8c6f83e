#pragma once

#include "platform/error.h"

namespace ravelin::platform {

struct HttpResponse;

// A failed call to one of the cloud services. The outcome says what it means for a
// write that was sent: refused (the same request gets the same answer), not done
// (the service said so; sending it later is safe), or unknown (no usable answer: the
// write may have been applied).
class CloudServiceError : public ServiceError {
public:
    enum class Outcome { Refused, NotDone, Unknown };

    CloudServiceError(Outcome outcome, int httpStatus, QString status, QString message)
        : ServiceError(std::move(message)), outcome_(outcome), httpStatus_(httpStatus), status_(std::move(status))
    {
    }

    Outcome outcome() const { return outcome_; }
    int httpStatus() const { return httpStatus_; }
    // The service's status name ("NOT_FOUND", "FAILED_PRECONDITION", …), when it gave one.
    const QString& status() const { return status_; }

    // The failure that an answer other than 2xx carries: the service's own message
    // ({"error": {"code", "message", "status"}}) after the service's name.
    static CloudServiceError fromResponse(const HttpResponse& response, const QString& service);
    // The outcome of any failure of a call: a transport failure or an unreadable
    // answer is unknown, a refused sign-in is refused.
    static Outcome outcomeOf(const std::exception& error);

private:
    Outcome outcome_;
    int httpStatus_;
    QString status_;
};

} // namespace ravelin::platform
