/*
 * Builds the body of a Full Payment Submission to HMRC from a pay run, as canonical XML sealed
 * with a digest of itself. Each entry becomes an employee element with personal details, the
 * period's payment, the figures to date and the National Insurance bands, the last worked out
 * again from the gross pay of the earlier runs. The envelope is completed without its mark,
 * hashed, and only then given the mark, an order the digest depends on. Building does not stop at
 * missing employee data but leaves it out or falls back, so the separate problem check is the
 * place to learn of it beforehand.
 */
#include "services/people/fps_document.h"

#include "services/people/pay_run_figures.h"
#include "services/people/payroll_tax_rates.h"
#include "services/people/tax_year.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/people/canonical_xml.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ravelin {

namespace {

// Two decimals, a point, no grouping, a minus when negative.
QString fpsAmount(qint64 pence) { return money::decimals(pence); }
// Entries hold pounds as floating point; going through whole pence keeps binary fractions out of
// the text.
QString fpsPounds(double pounds) { return fpsAmount(pence::fromPounds(pounds)); }

QString fpsDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The schema's band of contracted weekly hours: A up to 15.99, B 16 to 23.99, C 24 to
// 29.99, D 30 or more.
std::optional<QString> hoursBand(const std::optional<double>& hours)
{
    // No band for missing or negative hours: fpsProblems reports that, and employment leaves the
    // element out.
    if (!hours || *hours < 0)
        return std::nullopt;
    // The bounds are half-open, so hours between the printed bands, such as 15.995, still fall in
    // one, here A.
    if (*hours < 16)
        return QStringLiteral("A");
    if (*hours < 24)
        return QStringLiteral("B");
    if (*hours < 30)
        return QStringLiteral("C");
    return QStringLiteral("D");
}

QString payFrequencyCode(PayFrequency frequency)
{
    switch (frequency) {
    case PayFrequency::weekly:
        return QStringLiteral("W1");
    case PayFrequency::fortnightly:
        return QStringLiteral("W2");
    case PayFrequency::monthly:
        // Monthly shares the return after the switch, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return QStringLiteral("M1");
}

// A tax code as the schema's TaxCode element holds it: the code alone, with the week 1
// / month 1 basis and the Scottish or Welsh regime as attributes.
XmlElement taxCodeElement(const QString& typed)
{
    // "s1257l m1" becomes "S1257LM1", then loses M1 and is marked non-cumulative, then loses S to
    // the regime, leaving "1257L" as the element's text.
    QString code = typed.toUpper();
    code.remove(u' ');
    bool nonCumulative = false;
    for (const QString& marker : {QStringLiteral("W1"), QStringLiteral("M1"), QStringLiteral("X")}) {
        // The length test keeps a text that is nothing but a marker from being emptied.
        if (code.size() > marker.size() && code.endsWith(marker)) {
            code.chop(marker.size());
            nonCumulative = true;
            break;
        }
    }
    QString regime;
    if (code.size() > 1 && (code.startsWith(u'S') || code.startsWith(u'C')) && code.at(1).isDigit()) {
        regime = code.left(1);
        code.remove(0, 1);
    }
    XmlElement element(QStringLiteral("TaxCode"), code);
    if (nonCumulative)
        element.attribute(QStringLiteral("BasisNonCumulative"), QStringLiteral("yes"));
    if (!regime.isEmpty())
        element.attribute(QStringLiteral("TaxRegime"), regime);
    return element;
}

// An employee's NI earnings to date in the bands the submission reports, in pence.
struct EarningsBands {
    // Grows by the lower limit itself, not by the gross, for each period whose gross reaches it.
    qint64 atLowerLimit = 0;
    qint64 lowerToPrimary = 0;
    qint64 primaryToUpper = 0;
};

// One period's gross in the bands, each threshold a period's share of the year's.
void addBands(EarningsBands& bands, double gross, int periods, const PayrollTaxRates& rates)
{
    // With shares of 500, 1,000 and 4,000 pounds, a gross of 2,500 adds 500, 500 and 1,500. A
    // gross of 5,000 adds 500, 500 and 3,000: what lies above the upper limit belongs to none of
    // the bands.
    const double lower = rates.lowerEarningsLimit / periods;
    const double primary = rates.primaryThreshold / periods;
    const double upper = rates.upperEarningsLimit / periods;
    // Reaching the limit is enough here, whereas the next band needs more than it: a gross of
    // exactly 500 in the example adds 500 to the first band and nothing to the others.
    if (gross >= lower)
        bands.atLowerLimit += pence::fromPounds(lower);
    if (gross > lower)
        bands.lowerToPrimary += pence::fromPounds(std::min(gross, primary) - lower);
    if (gross > primary)
        bands.primaryToUpper += pence::fromPounds(std::min(gross, upper) - primary);
}

// Each employee's gross pay in the earlier runs, run after run, gathered in one pass
// over them rather than a pass an employee.
using EarlierGross = QHash<QString, QList<double>>;

// The grosses are kept apart instead of summed because the thresholds apply to each period. With
// shares of 500 and 1,000, two periods of 1,000 put nothing above the primary threshold, but 400
// and then 1,600 put 600 there.
EarlierGross earlierGrossById(const QList<PayrollRun>& earlierRuns)
{
    EarlierGross byId;
    for (const PayrollRun& earlier : earlierRuns) {
        for (const PayrollEntry& paid : earlier.entries)
            byId[paid.employeeId].append(paid.grossPay);
    }
    return byId;
}

// Takes the earlier runs as given, without looking at their dates, so the caller has to pass those
// of the same tax year and leave out the present run.
EarningsBands bandsToDate(const Employee* employee, const PayrollEntry& entry, const PayrollRun& run,
    const EarlierGross& earlierGross)
{
    // The rates of the present run's tax year are applied to the earlier periods too.
    const PayrollTaxRates& rates = payrollTaxRatesFor(taxYearStartFor(run.paymentDate.date()));
    EarningsBands bands;
    // A director's NI is due on the year's earnings: the bands are those of the year.
    if (employee && employee->employmentType == EmploymentType::director) {
        // The gross to date already includes the earlier periods, so they are not added again; a
        // single period leaves the thresholds at their yearly size.
        addBands(bands, entry.ytdGross, 1, rates);
        return bands;
    }
    // An entry whose employee is not on the list counts as monthly, as it does in employment.
    const int periods = periodsPerYearOf(employee ? employee->payFrequency : PayFrequency::monthly);
    const auto earlier = earlierGross.constFind(entry.employeeId);
    if (earlier != earlierGross.cend()) {
        for (const double gross : *earlier)
            addBands(bands, gross, periods, rates);
    }
    addBands(bands, entry.grossPay, periods, rates);
    return bands;
}

// Optional details that are missing are left out instead of written empty.
XmlElement employeeDetails(const PayrollEntry& entry, const Employee* employee)
{
    XmlElement details(QStringLiteral("EmployeeDetails"));
    // "qq 12 34 56 c" is written as "QQ123456C".
    if (employee && employee->niNumber && !employee->niNumber->trimmed().isEmpty())
        details.child(QStringLiteral("NINO"), employee->niNumber->trimmed().toUpper().remove(u' '));
    // The last word is taken as the surname and the rest as forenames. A name of one word is all
    // surname and gets no Fore element.
    QStringList words = entry.employeeName.trimmed().split(u' ', Qt::SkipEmptyParts);
    const QString surname = words.isEmpty() ? QString() : words.takeLast();
    XmlElement name(QStringLiteral("Name"));
    if (!words.isEmpty())
        name.child(QStringLiteral("Fore"), words.join(u' '));
    name.child(QStringLiteral("Sur"), surname);
    details.child(std::move(name));
    if (employee && employee->dateOfBirth)
        details.child(QStringLiteral("BirthDate"), fpsDate(employee->dateOfBirth->date()));
    // The enum's value is the index into kGenderNames, so the names have to stay in the enum's
    // order.
    if (employee && employee->gender)
        details.child(QStringLiteral("Gender"), QString::fromLatin1(kGenderNames[std::size_t(*employee->gender)]));
    return details;
}

// With netPay set, the employee's pension comes off before tax: it lowers the taxable pay and uses
// the "Paid" elements. Otherwise it comes out of taxed pay, is listed among the deductions from
// net pay and uses the "NotPaid" elements.
XmlElement employment(const PayrollEntry& entry, const Employee* employee, const PayrollRun& run, bool netPay,
    const EarlierGross& earlierGross)
{
    const PayFrequency frequency = employee ? employee->payFrequency : PayFrequency::monthly;
    const QDate paid = run.paymentDate.date();
    // The period stored with the entry takes precedence; the payment date decides only when there
    // is none.
    const int period = entry.periodNumber.value_or(taxPeriodOf(paid, frequency));
    const double pension = entry.employeePension;
    // For a gross of 2,000 and a pension of 100, the taxable pay is 1,900 with netPay and 2,000
    // without.
    const double taxableInPeriod = netPay ? entry.grossPay - pension : entry.grossPay;
    const double taxableToDate = netPay ? entry.ytdGross - entry.ytdEmployeePension : entry.ytdGross;
    // Decided once for both places, so the figure to date and the period's figure appear together,
    // even when this period's contribution is zero.
    const bool pensionShown = pension > 0 || entry.ytdEmployeePension > 0;

    XmlElement job(QStringLiteral("Employment"));
    // Without a payroll id, the first eight characters of the entry's employee id stand in.
    job.child(QStringLiteral("PayId"),
        employee && employee->payrollId && !employee->payrollId->isEmpty() ? *employee->payrollId : entry.employeeId.left(8));
    XmlElement toDate(QStringLiteral("FiguresToDate"));
    toDate.child(QStringLiteral("TaxablePay"), fpsPounds(taxableToDate));
    toDate.child(QStringLiteral("TotalTax"), fpsPounds(entry.ytdTax));
    if (pensionShown) {
        toDate.child(netPay ? QStringLiteral("EmpeePenContribnsPaidYTD") : QStringLiteral("EmpeePenContribnsNotPaidYTD"),
            fpsPounds(entry.ytdEmployeePension));
    }
    job.child(std::move(toDate));

    XmlElement payment(QStringLiteral("Payment"));
    payment.child(QStringLiteral("PayFreq"), payFrequencyCode(frequency));
    payment.child(QStringLiteral("PmtDate"), fpsDate(paid));
    // Fortnightly periods are counted in twos but reported as weeks: period 3 is week 6.
    if (frequency == PayFrequency::monthly)
        payment.child(QStringLiteral("MonthNo"), QString::number(period));
    else
        payment.child(QStringLiteral("WeekNo"), QString::number(frequency == PayFrequency::fortnightly ? period * 2 : period));
    payment.child(QStringLiteral("PeriodsCovered"), QStringLiteral("1"));
    if (const std::optional<QString> band = hoursBand(employee ? employee->contractedHoursPerWeek : std::nullopt))
        payment.child(QStringLiteral("HoursWorked"), *band);
    // The code recorded with the entry comes first, as the employee's may have changed since the
    // run; 1257L is the last resort.
    const QString code = entry.taxCode.value_or(employee && employee->taxCode ? *employee->taxCode : QStringLiteral("1257L"));
    payment.child(taxCodeElement(code));
    payment.child(QStringLiteral("TaxablePay"), fpsPounds(taxableInPeriod));
    // Each amount is turned into pence before the addition, so the sum is exact. The pension joins
    // in only when it was not already taken before tax.
    const qint64 fromNetPay = pence::fromPounds(entry.otherDeductions) + (netPay ? 0 : pence::fromPounds(pension));
    if (fromNetPay > 0)
        payment.child(QStringLiteral("DednsFromNetPay"), fpsAmount(fromNetPay));
    // Gross 2,000, tax 190, NI 80 and pension 100 leave 1,630 with netPay and 1,730 without. Other
    // deductions are not taken off here, having their own element above.
    const qint64 afterStatutory = pence::fromPounds(entry.grossPay) - pence::fromPounds(entry.paye)
        - pence::fromPounds(entry.employeeNi) - (netPay ? pence::fromPounds(pension) : 0);
    payment.child(QStringLiteral("PayAfterStatDedns"), fpsAmount(afterStatutory));
    if (pensionShown) {
        payment.child(netPay ? QStringLiteral("EmpeePenContribnsPaid") : QStringLiteral("EmpeePenContribnsNotPaid"),
            fpsPounds(pension));
    }
    // A refund is a negative amount and keeps its minus.
    payment.child(QStringLiteral("TaxDeductedOrRefunded"), fpsPounds(entry.paye));
    job.child(std::move(payment));

    const EarningsBands bands = bandsToDate(employee, entry, run, earlierGross);
    XmlElement ni(QStringLiteral("NIlettersAndValues"));
    // The entry's category first, then the employee's if not empty, then A.
    ni.child(QStringLiteral("NIletter"),
        entry.niCategory.value_or(employee && !employee->niCategory.isEmpty() ? employee->niCategory : QStringLiteral("A")).toUpper());
    // The full gross under both pension arrangements, since these contributions do not lower the
    // earnings NI is charged on.
    ni.child(QStringLiteral("GrossEarningsForNICsInPd"), fpsPounds(entry.grossPay));
    ni.child(QStringLiteral("GrossEarningsForNICsYTD"), fpsPounds(entry.ytdGross));
    ni.child(QStringLiteral("AtLELYTD"), fpsAmount(bands.atLowerLimit));
    ni.child(QStringLiteral("LELtoPTYTD"), fpsAmount(bands.lowerToPrimary));
    ni.child(QStringLiteral("PTtoUELYTD"), fpsAmount(bands.primaryToUpper));
    ni.child(QStringLiteral("TotalEmpNICInPd"), fpsPounds(entry.employerNi));
    ni.child(QStringLiteral("TotalEmpNICYTD"), fpsPounds(entry.ytdEmployerNi));
    ni.child(QStringLiteral("EmpeeContribnsInPd"), fpsPounds(entry.employeeNi));
    ni.child(QStringLiteral("EmpeeContribnsYTD"), fpsPounds(entry.ytdEmployeeNi));
    job.child(std::move(ni));
    return job;
}

// The pointers lead into the caller's list, which has to outlive the hash unchanged.
QHash<QString, const Employee*> fpsEmployeesById(const QList<Employee>& employees)
{
    // For a repeated id the later employee wins.
    QHash<QString, const Employee*> byId;
    for (const Employee& employee : employees)
        byId.insert(employee.id, &employee);
    return byId;
}

} // namespace

// "123/AB456" gives "123" and "AB456". With no slash, or with one at the very start, the whole
// text is the office number and the reference stays empty.
PayeReferenceParts splitPayeReference(const QString& reference)
{
    const qsizetype slash = reference.indexOf(u'/');
    if (slash >= 1)
        return {reference.left(slash), reference.mid(slash + 1)};
    return {reference, QString()};
}

// Stricter than splitPayeReference, which takes any text apart and refuses nothing.
bool isSubmittablePayeReference(const QString& reference)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{3}/[A-Za-z0-9]{1,10}$"));
    return form.match(reference).hasMatch();
}

QString fpsTaxYearLabel(const QDate& paymentDate)
{
    // A tax year starting in 2026 gives "26-27" and one starting in 2099 "99-00"; the fill keeps
    // both halves at two digits.
    const int year = taxYearStartFor(paymentDate);
    return QStringLiteral("%1-%2").arg(year % 100, 2, 10, QLatin1Char('0')).arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString fpsNamespace(const QDate& paymentDate)
{
    return QStringLiteral("http://www.govtalk.gov.uk/taxation/PAYE/RTI/FullPaymentSubmission/") + fpsTaxYearLabel(paymentDate)
        + QStringLiteral("/1");
}

// An entry can add two problems, one for the gender and one for the hours. One that is not on the
// employee list adds a single problem and is passed over, there being no employee to look at.
QList<FpsProblem> fpsProblems(const PayrollRun& run, const QList<Employee>& employees)
{
    const QHash<QString, const Employee*> byId = fpsEmployeesById(employees);
    QList<FpsProblem> problems;
    if (run.entries.isEmpty())
        problems.append({QStringLiteral("The pay run"), QStringLiteral("has no employees to report")});
    for (const PayrollEntry& entry : run.entries) {
        const Employee* employee = byId.value(entry.employeeId);
        if (!employee) {
            problems.append({entry.employeeName, QStringLiteral("is not on the employee list")});
            continue;
        }
        if (!employee->gender)
            problems.append({entry.employeeName, QStringLiteral("has no gender recorded")});
        // Asks the same function that writes the element, so the check and the document agree on
        // which hours are usable.
        if (!hoursBand(employee->contractedHoursPerWeek))
            problems.append({entry.employeeName, QStringLiteral("has no contracted hours")});
    }
    return problems;
}

QString fpsProblemsMessage(const QList<FpsProblem>& problems)
{
    QStringList parts;
    for (const FpsProblem& problem : problems)
        parts.append(problem.employeeName + u' ' + problem.missing);
    // Name and text are joined by a blank, so each problem has to read on from its name: "Can't
    // send to HMRC: The pay run has no employees to report."
    return QStringLiteral("Can't send to HMRC: ") + parts.join(QStringLiteral("; ")) + u'.';
}

QString irMarkOf(const QByteArray& irEnvelopeWithoutMark)
{
    // The digest covers the envelope inside its Body element with the GovTalk namespace, so the
    // message has to carry these same bytes around it. The SHA-1 value of 20 bytes gives 28
    // characters in Base64.
    const QByteArray body = "<Body xmlns=\"" + kGovTalkNamespace.toUtf8() + "\">" + irEnvelopeWithoutMark + "</Body>";
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toBase64());
}

// Reads the settings as they are: an absent PAYE or accounts office reference ends as an empty
// element.
FpsBody buildFpsBody(const PayrollRun& run, const QList<Employee>& employees, const PayrollConfig& config, bool netPay,
    const QList<PayrollRun>& earlierRuns)
{
    const QDate paid = run.paymentDate.date();
    const PayeReferenceParts keys = splitPayeReference(config.payeReference.value_or(QString()));
    const QHash<QString, const Employee*> byId = fpsEmployeesById(employees);
    // Gathered before the loop over the entries, so the earlier runs are walked once however many
    // employees there are.
    const EarlierGross earlierGross = earlierGrossById(earlierRuns);

    XmlElement envelope(QStringLiteral("IRenvelope"));
    envelope.attribute(QStringLiteral("xmlns"), fpsNamespace(paid));
    XmlElement header(QStringLiteral("IRheader"));
    XmlElement keyList(QStringLiteral("Keys"));
    keyList.child(QStringLiteral("Key"), keys.officeNumber).attribute(QStringLiteral("Type"), QStringLiteral("TaxOfficeNumber"));
    keyList.child(QStringLiteral("Key"), keys.officeReference)
        .attribute(QStringLiteral("Type"), QStringLiteral("TaxOfficeReference"));
    header.child(std::move(keyList));
    // The 5 April that ends the tax year, not the end of the pay period: a payment on 1 May 2026
    // gives 2027-04-05.
    header.child(QStringLiteral("PeriodEnd"), fpsDate(QDate(taxYearStartFor(paid) + 1, 4, 5)));
    header.child(QStringLiteral("DefaultCurrency"), QStringLiteral("GBP"));
    header.child(QStringLiteral("Sender"), QStringLiteral("Employer"));
    envelope.child(std::move(header));

    XmlElement submission(QStringLiteral("FullPaymentSubmission"));
    XmlElement references(QStringLiteral("EmpRefs"));
    references.child(QStringLiteral("OfficeNo"), keys.officeNumber);
    references.child(QStringLiteral("PayeRef"), keys.officeReference);
    references.child(QStringLiteral("AORef"), config.accountsOfficeRef.value_or(QString()));
    submission.child(std::move(references));
    submission.child(QStringLiteral("RelatedTaxYear"), fpsTaxYearLabel(paid));
    for (const PayrollEntry& entry : run.entries) {
        // Null for someone not on the list; the functions below allow for it and use the entry's
        // own data and their defaults.
        const Employee* employee = byId.value(entry.employeeId);
        XmlElement person(QStringLiteral("Employee"));
        person.child(employeeDetails(entry, employee));
        person.child(employment(entry, employee, run, netPay, earlierGross));
        submission.child(std::move(person));
    }
    envelope.child(std::move(submission));

    FpsBody body;
    body.keys = keys;
    // The envelope has to be complete by now apart from its mark. Anything else added or changed
    // after this line would no longer match the digest.
    body.irMark = irMarkOf(envelope.canonical());
    XmlElement mark(QStringLiteral("IRmark"), body.irMark);
    mark.attribute(QStringLiteral("Type"), QStringLiteral("generic"));
    // The header was moved into the envelope, so it is looked up there again; the local variable
    // no longer holds it.
    envelope.find(QStringLiteral("IRheader"))->insertBefore(QStringLiteral("Sender"), std::move(mark));
    // Written out a second time, because the text hashed above lacks the mark.
    body.irEnvelope = envelope.canonical();
    return body;
}

} // namespace ravelin
