#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {
class CloudFunctions;
} // namespace ravelin::platform

namespace ravelin {

// What the VAT number check answered, or why it could not be made.
struct VatCheckResult {
    CheckOutcome outcome = CheckOutcome::error;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> consultationNumber;
    std::optional<QDateTime> processingDate;
    std::optional<QString> statusText;
    std::optional<QString> raw;
    std::optional<QString> errorMessage;
    // The check is not available here (no tax-authority credentials on the server, or
    // no shop functions on this installation): nothing is to be recorded.
    bool notConfigured = false;

    bool operator==(const VatCheckResult&) const = default;
};

// What the company lookup gave: the company, or the lookup's own failure. A failure
// is never read as a company, so it can neither replace a stored company record nor
// pass for a finding other than the one it states.
struct CompanyLookupAnswer {
    // Present when the lookup answered with a company.
    std::optional<CompanyLookupResult> company;
    // For a failure: notFound when the lookup said so, else error.
    CheckOutcome outcome = CheckOutcome::error;
    std::optional<QString> errorMessage;
    // No shop functions on this installation: nothing is to be recorded.
    bool notConfigured = false;
};

// The client of the shop's two check functions, "checkVatNumber" and "lookupCompany",
// called with the signed-in account's token through the platform's functions.
class HmrcCheckService {
public:
    static inline const QString kVatNotConfigured = QStringLiteral(
        "VAT checking is not set up yet \u2014 HMRC credentials have not been configured. This says nothing about "
        "the supplier.");
    static inline const QString kVatUnreachable = QStringLiteral("Could not reach the VAT check service: ");

    explicit HmrcCheckService(std::shared_ptr<platform::CloudFunctions> functions, int timeoutMs = 45'000);

    // Never fails: every failure is a result with outcome error and a message.
    QCoro::Task<VatCheckResult> checkVatNumber(QString requesterVrn, QString targetVrn) const;
    // The company, or the failure the lookup answered with (its status, a page that is
    // not the function's, or its own outcome and errorMessage). Fails, with a readable
    // message, when no account is signed in ("Not authenticated"), when no answer comes
    // within the time-out, when there is no connection, and when a successful answer
    // cannot be read.
    QCoro::Task<CompanyLookupAnswer> lookupCompany(QString companyNumber) const;

private:
    std::shared_ptr<platform::CloudFunctions> functions_;
    int timeoutMs_;
};

} // namespace ravelin
