#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_config.h"
#include "models/people/payroll_run.h"
#include "services/people/govtalk_message.h"

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace ravelin::platform {
class SecureStore;
}

namespace ravelin {

// What a submission came to, as the pay-run card reports it: accepted by the tax
// authority (`success`), the engine's correlation id, what went wrong, and the
// engine's last answer (empty when there was none).
struct RtiSubmissionResult {
    bool success = false;
    std::optional<QString> correlationId;
    std::optional<QString> errorMessage;
    QString rawResponse;

    bool operator==(const RtiSubmissionResult&) const = default;
};

// One answer of the engine to a request.
struct RtiAnswer {
    enum class Kind {
        acknowledged, // received; poll the response end point for the outcome
        accepted, // the submission's outcome: taken
        rejected, // the submission's outcome, or a refusal of the request: not taken
        listed, // the answer to a list request
        failed, // no readable answer: the request may or may not have been acted on
    };
    Kind kind = Kind::failed;
    std::optional<QString> correlationId;
    std::optional<QUrl> responseEndPoint;
    // Seconds before the next poll.
    int pollInterval = 0;
    // The engine's words (its success message, its errors' texts), or what went wrong.
    QString message;
    QList<GovTalk::StatusRecord> records;
    int status = 0;
    QString rawResponse;
};

// Where the engines are and how they are reached: the live and test engines' https
// addresses, the software's channel routing, the network, the certificate authorities
// to trust (the system's when none), the secure store the gateway credentials are
// kept in, and the time-out of each request.
struct HmrcRtiOptions {
    QUrl liveEngine;
    QUrl testEngine;
    RtiChannel channel;
    QNetworkAccessManager* network = nullptr;
    std::optional<QSslConfiguration> tls;
    std::shared_ptr<platform::SecureStore> secrets;
    int timeoutMs = 60'000;
};

// The client of the tax authority's RTI transaction engine for payment submissions,
// and the keeper of the employer's Government Gateway credentials (the secure store's
// "payroll_gg_user_id" and "payroll_gg_password", only ever read, written and removed as
// a pair). Requests go only over https with certificate checks, each with idle and total
// time-outs; a request that carries the credentials is built as it is sent and never
// logged or kept. Each call is one exchange: the journaled submission
// (providers/people/fps_submission) makes the steps of a submission out of them.
class HmrcRtiService {
public:
    static inline const QString kUserIdKey = QStringLiteral("payroll_gg_user_id");
    static inline const QString kPasswordKey = QStringLiteral("payroll_gg_password");
    static inline const QString kNoCredentials =
        QStringLiteral("Government Gateway credentials not set. Go to Payroll Settings.");
    static inline const QString kNotConfigured =
        QStringLiteral("PAYE reference and Accounts Office Reference must be set in Payroll Settings.");
    static inline const QString kRejected = QStringLiteral("Submission rejected");

    explicit HmrcRtiService(HmrcRtiOptions options);

    // Both entries, read together; a failure of the secure store reaches the caller.
    QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> loadGovGatewayCredentials() const;
    QCoro::Task<> saveGovGatewayCredentials(QString userId, QString password) const;
    QCoro::Task<> clearGovGatewayCredentials() const;
    // The credentials when both are set.
    QCoro::Task<std::optional<GatewayCredentials>> credentials() const;

    // The whole submission as it would be sent, with these credentials (the preview
    // passes placeholders) and a new transaction id.
    QString generateFpsXml(const PayrollRun& run, const QList<Employee>& employees, const PayrollConfig& config,
        const QString& password, const QString& userId, bool netPay, const QList<PayrollRun>& earlierRuns = {}) const;

    // Why a submission cannot be sent with these settings (no references, a PAYE
    // reference the engine does not take, no engine address or channel in the
    // deployment), or nothing.
    std::optional<QString> settingsProblem(const PayrollConfig& config) const;
    // The engine the settings choose (the test one unless live is set), and the address
    // answers are polled at when an answer names none.
    QUrl engineFor(bool test) const;
    QUrl defaultPollAddress(bool test) const;

    // Posts the submission once (never sent again by the network layer) to the engine's
    // "/submission", the credentials put in as it leaves.
    QCoro::Task<RtiAnswer> submitFps(
        FpsBody body, GatewayCredentials credentials, QString transactionId, bool test) const;
    // Asks the response end point for the submission's outcome.
    QCoro::Task<RtiAnswer> pollFps(QUrl endPoint, QString correlationId, bool test) const;
    // Lets the engine drop the answer read.
    QCoro::Task<RtiAnswer> deleteFpsAnswer(QUrl endPoint, QString correlationId, bool test) const;
    // The sender's recent submissions.
    QCoro::Task<RtiAnswer> listFpsSubmissions(GatewayCredentials credentials, bool test) const;

private:
    QCoro::Task<RtiAnswer> exchange(QUrl url, QByteArray body) const;

    HmrcRtiOptions options_;
};

} // namespace ravelin
