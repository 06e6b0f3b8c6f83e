/*
 * Sends a pair of VAT numbers or a company number to a cloud function and turns the reply into a
 * typed result. Both checks run the same way: callOf wraps the request body, the call is awaited,
 * and a successful answer or a refusal with its status and body goes to a converter of its own.
 * They part on other errors: the VAT check turns those it catches into results, while the company
 * lookup rethrows some for the caller to handle.
 */
#include "services/suppliers/hmrc_check_service.h"

#include "models/stored_fields.h"
#include "platform/cloud_functions/cloud_functions.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

namespace {

const QString kVatFunction = QStringLiteral("checkVatNumber");
const QString kCompanyFunction = QStringLiteral("lookupCompany");

platform::FunctionCall callOf(const QString& name, QJsonObject body, int timeoutMs)
{
    platform::FunctionCall call{name};
    call.body = std::move(body);
    call.timeoutMs = timeoutMs;
    call.notSignedInMessage = QStringLiteral("Not authenticated");
    return call;
}

QJsonObject vatRequest(const QString& requesterVrn, const QString& targetVrn)
{
    // Both numbers are text, so a swapped pair would still compile: the requester comes first
    // here, in checkVat and in checkVatNumber.
    return {{QStringLiteral("targetVrn"), targetVrn}, {QStringLiteral("requesterVrn"), requesterVrn}};
}

QJsonObject companyRequest(const QString& companyNumber)
{
    return {{QStringLiteral("companyNumber"), companyNumber.trimmed()}};
}

// A failure answer's body: its JSON object, or none for anything else.
QJsonObject objectOf(const QByteArray& body)
{
    // Text that does not parse, or an array, gives an empty object, so failureMessage finds
    // nothing and the HTTP status is reported instead.
    return QJsonDocument::fromJson(body).object();
}

// A text field of a successful answer: absent when missing or null; any other kind
// makes the answer unreadable.
std::optional<QString> hmrcTextOf(const QJsonObject& answer, const QString& key)
{
    const QJsonValue value = answer.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Empty text is kept as a value, not taken as absent. The throw abandons the whole answer;
    // vatAnswer runs inside checkVat's try block.
    if (!value.isString())
        throw ServiceError(QStringLiteral("%1 answered with a \"%2\" that is not text").arg(kVatFunction, key));
    return value.toString();
}

// The failure's own message when it carries one as non-empty text.
std::optional<QString> failureMessage(const QJsonObject& answer)
{
    const QString message = answer.value(QStringLiteral("errorMessage")).toString().trimmed();
    return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
}

CheckOutcome outcomeFromWire(const std::optional<QString>& text)
{
    // A name that kCheckOutcomeNames does not hold becomes error, so an unknown wording cannot
    // pass for a finding.
    return stored::enumFromName<CheckOutcome>(text.value_or(QString()), kCheckOutcomeNames).value_or(CheckOutcome::error);
}

VatCheckResult vatFailure(QString message)
{
    VatCheckResult result;
    result.errorMessage = std::move(message);
    return result;
}

VatCheckResult vatAnswer(const QJsonObject& answer)
{
    VatCheckResult result;
    result.outcome = outcomeFromWire(hmrcTextOf(answer, QStringLiteral("outcome")));
    result.name = hmrcTextOf(answer, QStringLiteral("name"));
    result.address = hmrcTextOf(answer, QStringLiteral("address"));
    result.consultationNumber = hmrcTextOf(answer, QStringLiteral("consultationNumber"));
    if (const std::optional<QString> date = hmrcTextOf(answer, QStringLiteral("processingDate"))) {
        // A date that cannot be parsed is dropped and the rest of the answer stands, unlike a date
        // that is not text, which makes hmrcTextOf throw.
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODateWithMs);
        if (parsed.isValid())
            result.processingDate = parsed;
    }
    result.statusText = hmrcTextOf(answer, QStringLiteral("statusText"));
    result.raw = hmrcTextOf(answer, QStringLiteral("raw"));
    result.errorMessage = hmrcTextOf(answer, QStringLiteral("errorMessage"));
    return result;
}

VatCheckResult vatRefusal(int status, const QByteArray& body)
{
    const std::optional<QString> message = failureMessage(objectOf(body));
    // The marker may stand anywhere in the message, and the fixed text then replaces the server's.
    // Otherwise the message is shown as it came, and a 503 without one reads "VAT check failed
    // (HTTP 503)."
    if (message && message->contains(QLatin1String("NOT_CONFIGURED"))) {
        VatCheckResult result = vatFailure(HmrcCheckService::kVatNotConfigured);
        result.notConfigured = true;
        return result;
    }
    return vatFailure(message.value_or(QStringLiteral("VAT check failed (HTTP %1).").arg(status)));
}

// Without the shop's functions the check cannot be made here at all, which says
// nothing about the supplier: it is reported as not set up, in the platform's words.
VatCheckResult vatUnavailable(QString message)
{
    VatCheckResult result = vatFailure(std::move(message));
    result.notConfigured = true;
    return result;
}

QCoro::Task<VatCheckResult> checkVat(
    std::shared_ptr<platform::CloudFunctions> functions, int timeoutMs, QString requesterVrn, QString targetVrn)
{
    // Kept for the general handler below, which needs it to tell an installation without functions
    // from a call that failed. The call is made either way, and its error supplies the wording.
    const bool available = functions->isAvailable();
    platform::FunctionCall call = callOf(kVatFunction, vatRequest(requesterVrn, targetVrn), timeoutMs);
    try {
        const QJsonObject answer = co_await functions->call(std::move(call));
        co_return vatAnswer(answer);
    } catch (const platform::FunctionCallError& e) {
        if (e.kind() == platform::FunctionCallError::Kind::Refused)
            co_return vatRefusal(e.status(), e.body());
        co_return vatFailure(HmrcCheckService::kVatUnreachable + e.message());
    } catch (const Error& e) {
        if (!available)
            co_return vatUnavailable(e.message());
        co_return vatFailure(HmrcCheckService::kVatUnreachable + e.message());
    }
}

CompanyLookupAnswer companyFailure(int status, const QJsonObject& answer)
{
    CompanyLookupAnswer failure;
    // notFound is the one outcome taken over; any other, even "approved", leaves the default
    // error.
    if (answer.value(QStringLiteral("outcome")).toString() == QLatin1String("notFound"))
        failure.outcome = CheckOutcome::notFound;
    failure.errorMessage = failureMessage(answer).value_or(QStringLiteral("Company lookup failed (HTTP %1).").arg(status));
    return failure;
}

// A successful answer is the company unless it carries the lookup's failure instead
// of a profile.
CompanyLookupAnswer companyAnswer(const QJsonObject& answer)
{
    // A profile object makes the answer a company even if an outcome stands beside it. An outcome
    // of notFound alone is a failure, and an answer with none of the three keys still goes to
    // fromJson.
    const bool failed = !answer.value(QStringLiteral("profile")).isObject()
        && (answer.contains(QStringLiteral("outcome")) || answer.contains(QStringLiteral("errorMessage")));
    if (failed)
        return companyFailure(200, answer);
    CompanyLookupAnswer found;
    found.company = CompanyLookupResult::fromJson(answer.toVariantMap());
    return found;
}

QCoro::Task<CompanyLookupAnswer> lookUpCompany(
    std::shared_ptr<platform::CloudFunctions> functions, int timeoutMs, QString companyNumber)
{
    const bool available = functions->isAvailable();
    platform::FunctionCall call = callOf(kCompanyFunction, companyRequest(companyNumber), timeoutMs);
    try {
        const QJsonObject answer = co_await functions->call(std::move(call));
        co_return companyAnswer(answer);
    } catch (const platform::FunctionCallError& e) {
        // Only a refusal carries an answer to read; any other kind goes on to the caller as an
        // exception.
        if (e.kind() != platform::FunctionCallError::Kind::Refused)
            throw;
        co_return companyFailure(e.status(), objectOf(e.body()));
    } catch (const Error& e) {
        // With functions present the error is the caller's to handle. Without them it becomes an
        // answer marked notConfigured, whose outcome stays error.
        if (available)
            throw;
        CompanyLookupAnswer unavailable;
        unavailable.errorMessage = e.message();
        unavailable.notConfigured = true;
        co_return unavailable;
    }
}

} // namespace

// functions must not be null: both checks call isAvailable() on it before their try block.
HmrcCheckService::HmrcCheckService(std::shared_ptr<platform::CloudFunctions> functions, int timeoutMs)
    : functions_(std::move(functions)), timeoutMs_(timeoutMs)
{
}

QCoro::Task<VatCheckResult> HmrcCheckService::checkVatNumber(QString requesterVrn, QString targetVrn) const
{
    // Copies of the pointer and the time-out go into the coroutine, so a check under way does not
    // depend on this object.
    return checkVat(functions_, timeoutMs_, std::move(requesterVrn), std::move(targetVrn));
}

QCoro::Task<CompanyLookupAnswer> HmrcCheckService::lookupCompany(QString companyNumber) const
{
    return lookUpCompany(functions_, timeoutMs_, std::move(companyNumber));
}

} // namespace ravelin
