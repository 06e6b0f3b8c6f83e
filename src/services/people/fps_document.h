#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_config.h"
#include "models/people/payroll_run.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The body of a pay run's Full Payment Submission in the tax authority's published
// schema for the payment's tax year (namespace ".../FullPaymentSubmission/25-26/1"):
// the IRenvelope with its IRheader (the keys, the end of the tax year, the IRmark over
// the canonical body, the sender) and the FullPaymentSubmission with the employer's
// references, the tax year and one Employee per entry of the run. The envelope around
// it, with the gateway credentials, is made only as it is sent (govtalk_message).
namespace ravelin {

// The GovTalk envelope's namespace, which its Body element (and so the IRmark) is in.
inline const QString kGovTalkNamespace = QStringLiteral("http://www.govtalk.gov.uk/CM/envelope");

// The tax office number and reference of a PAYE reference: split at its first "/" when
// one stands at the second character or later, else the number is the whole text.
struct PayeReferenceParts {
    QString officeNumber;
    QString officeReference;

    bool operator==(const PayeReferenceParts&) const = default;
};
PayeReferenceParts splitPayeReference(const QString& reference);

// Whether a PAYE reference is one the tax authority takes: three digits, "/", and
// one to ten letters and digits (123/AB456).
bool isSubmittablePayeReference(const QString& reference);

// "25-26" for a payment in the tax year that starts on 6 April 2025 (taxYearStartFor):
// a payment on 1 to 5 April is in the year before.
QString fpsTaxYearLabel(const QDate& paymentDate);
// The schema's namespace for that tax year.
QString fpsNamespace(const QDate& paymentDate);

// An employee the submission cannot name as the schema requires.
struct FpsProblem {
    QString employeeName;
    QString missing;

    bool operator==(const FpsProblem&) const = default;
};

// What the schema requires and the run lacks: an entry at all, and of each entry's
// employee their record, their gender and the band of their contracted weekly hours.
QList<FpsProblem> fpsProblems(const PayrollRun& run, const QList<Employee>& employees);
// "Can't send to HMRC: Ann Lee has no gender recorded; Bo Chan has no contracted hours."
QString fpsProblemsMessage(const QList<FpsProblem>& problems);

// The prepared body: the IRenvelope as it is sent (canonical XML, IRmark included), its
// IRmark, and the keys the envelope repeats.
struct FpsBody {
    QByteArray irEnvelope;
    QString irMark;
    PayeReferenceParts keys;

    bool operator==(const FpsBody&) const = default;
};

// The body of the run's submission. Each employee's year to date is the entry's own;
// the NI earnings bands to date are summed over the entries of `earlierRuns` (the
// runs of its tax year paid before it, earlierRunsOf) and its own. With `netPay`, the
// employee's pension is taken before tax: taxable pay is the gross less it, and it is
// reported as paid under the net pay arrangement. An employee without a record, a
// gender or contracted hours is written without the element that needs them (see
// fpsProblems, which a submission checks first).
FpsBody buildFpsBody(const PayrollRun& run, const QList<Employee>& employees, const PayrollConfig& config, bool netPay,
    const QList<PayrollRun>& earlierRuns);

// The IRmark of a body: the SHA-1, in base64, of the canonical Body element holding it
// (in the envelope's namespace) with the IRmark element left out.
QString irMarkOf(const QByteArray& irEnvelopeWithoutMark);

} // namespace ravelin
