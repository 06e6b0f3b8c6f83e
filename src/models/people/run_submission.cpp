/*
 * Converts a submission record to and from the map stored on its pay run. States and outcomes
 * travel as names from the two arrays in the header, so the order of each array must match its
 * enum. Reading is strict: it throws at the first field that breaks a rule, and no partly filled
 * record is returned.
 */
#include "models/people/run_submission.h"

#include "models/stored_fields.h"
#include "platform/error.h"

namespace ravelin {

namespace {

// N is deduced from the name array, so callers give only the enum type. The key serves the error
// text alone.
template <typename E, std::size_t N>
E namedValue(const QString& name, const std::array<const char*, N>& names, const QString& key)
{
    const std::optional<E> value = stored::enumFromName<E>(name, names);
    if (!value)
        throw Error(QStringLiteral("The stored field \"%1\" holds the unknown value \"%2\".").arg(key, name));
    return *value;
}

} // namespace

QVariantMap RunSubmission::toMap() const
{
    QVariantMap map{{kState, stored::enumName(state, kRunSubmissionStateNames)}, {kDevice, device},
        {kAt, stored::isoText(at)}};
    if (outcome)
        map.insert(kOutcome, stored::enumName(*outcome, kRunSubmissionOutcomeNames));
    stored::putText(map, kTransactionId, transactionId);
    stored::putText(map, kCorrelationId, correlationId);
    stored::putText(map, kResponseEndPoint, responseEndPoint);
    stored::putText(map, kMessage, message);
    return map;
}

RunSubmission RunSubmission::fromMap(const QVariantMap& map)
{
    RunSubmission submission;
    submission.state = namedValue<State>(stored::requiredText(map, kState), kRunSubmissionStateNames, kState);
    // A missing outcome is allowed and stays empty, which makes isAccepted false even when the
    // state is answered.
    if (const std::optional<QString> outcome = stored::checkedText(map, kOutcome))
        submission.outcome = namedValue<Outcome>(*outcome, kRunSubmissionOutcomeNames, kOutcome);
    submission.transactionId = stored::checkedText(map, kTransactionId);
    submission.correlationId = stored::checkedText(map, kCorrelationId);
    submission.responseEndPoint = stored::checkedText(map, kResponseEndPoint);
    submission.message = stored::checkedText(map, kMessage);
    submission.device = stored::requiredText(map, kDevice);
    submission.at = stored::requiredDateTime(map, kAt);
    return submission;
}

} // namespace ravelin
