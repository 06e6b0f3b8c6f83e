#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// Where a pay run's payment submission to the tax authority stands, as the device that
// sends it records it on the run (the key "submission" of the run's document). The
// engine's first answer only says that it received the submission: the outcome comes
// with a later answer to a poll.
struct RunSubmission {
    enum class State {
        sending, // a device has claimed the run and is sending it
        sent, // the engine acknowledged it; its outcome is awaited
        outcomeUnknown, // the send got no answer: the engine may or may not hold it
        answered, // the engine gave its outcome
    };
    enum class Outcome { accepted, rejected };

    static inline const QString kState = QStringLiteral("state");
    static inline const QString kOutcome = QStringLiteral("outcome");
    static inline const QString kTransactionId = QStringLiteral("transactionId");
    static inline const QString kCorrelationId = QStringLiteral("correlationId");
    static inline const QString kResponseEndPoint = QStringLiteral("responseEndPoint");
    static inline const QString kMessage = QStringLiteral("message");
    static inline const QString kDevice = QStringLiteral("device");
    static inline const QString kAt = QStringLiteral("at");

    State state = State::sending;
    std::optional<Outcome> outcome;
    // The sender's own id of the submission, by which the engine's list of submissions
    // finds one whose answer was lost.
    std::optional<QString> transactionId;
    // The engine's id of the submission and where it is polled.
    std::optional<QString> correlationId;
    std::optional<QString> responseEndPoint;
    // The engine's words on the outcome, or why the send's outcome is unknown.
    std::optional<QString> message;
    // The device that sends it, and when the state was last set.
    QString device;
    QDateTime at;

    bool operator==(const RunSubmission&) const = default;

    bool isAccepted() const { return state == State::answered && outcome == Outcome::accepted; }

    // The optional texts only when set.
    QVariantMap toMap() const;
    // Fails (ravelin::Error) on an unknown state or outcome, without the device or a
    // readable time, or on a value of the wrong kind.
    static RunSubmission fromMap(const QVariantMap& map);
};

inline constexpr std::array<const char*, 4> kRunSubmissionStateNames = {"sending", "sent", "outcomeUnknown", "answered"};
inline constexpr std::array<const char*, 2> kRunSubmissionOutcomeNames = {"accepted", "rejected"};

} // namespace ravelin
