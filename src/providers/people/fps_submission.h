#pragma once

#include "services/people/hmrc_rti_service.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What a pay run's payment submission came to.
struct FpsSubmissionOutcome {
    RtiSubmissionResult result;
    // Nothing was sent because a person must say yes first: the question to ask (the run
    // was accepted already, or the engine has no record of a send whose answer was
    // lost). Submitting again with `confirmed` sends it.
    std::optional<QString> confirm;
    // The engine holds the submission and has not given its outcome yet: submitting again
    // carries on asking for it, never sending it twice.
    bool pending = false;
};

// The journal's kind for a payment submission; its id is the run's.
inline const QString kFpsSubmissionKind = QStringLiteral("rtiFullPaymentSubmission");

// Sends a saved pay run's Full Payment Submission to the tax authority as an operation
// of the journal, its inputs frozen first (the run's id and version read from the store,
// the prepared body with its IRmark, the transaction id; never the credentials, which
// are put in only as the request leaves). Its steps:
// - claim: the run's submission marked "sending" by this device, under the version read,
//   so a second device pressing at once is refused (as is one while another's claim is
//   fresh; one older than fifteen minutes is taken over, the engine asked first);
// - send: marked unknown before the request, done with the engine's correlation id,
//   response end point and poll interval;
// - poll: at the interval the engine asks, until its answer is a response or an error;
// - record: the outcome on the run (its submission field alone);
// - delete: the engine told it may drop the answer.
// Nothing is sent when the settings, the credentials or an employee's details are
// missing. Submitting again after a failure or a restart carries on where the journal
// stands: an answer is polled for, never asked for by sending again. A send whose answer
// was lost leaves the run "outcome unknown" and is looked for in the engine's list of
// submissions; only when the engine has no record of it, and a person confirms, is it
// sent again. Resending a run the tax authority accepted asks first, naming when and what
// it said.
QCoro::Task<FpsSubmissionOutcome> submitPayRunFps(state::ProviderContainer& container, QString runId, bool confirmed = false);

} // namespace ravelin
