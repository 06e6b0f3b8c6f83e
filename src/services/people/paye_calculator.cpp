/*
 * Computes income tax and National Insurance for one pay period from a tax code, an NI category
 * and a table of annual rates. A code is first parsed into a TaxCodeInfo, whose flags then decide
 * which of calculatePaye's branches applies. NI instead looks up a row of rates for the category
 * and applies it to thresholds on the same time scale as the gross: a period's share for
 * employees, the full year for directors. The cumulative tax and director calculations work out
 * what is due for the year so far and subtract what was already taken, so they depend on the
 * caller passing correct earlier totals.
 */
#include "services/people/paye_calculator.h"

#include "services/people/tax_year.h"

#include <algorithm>

namespace ravelin {

TaxCodeInfo TaxCodeInfo::noTaxValue(Reading reading)
{
    TaxCodeInfo info;
    info.noTax = true;
    info.reading = reading;
    return info;
}

namespace {

bool allDigits(QStringView text)
{
    // Compares with ASCII digits only, so digits of other scripts are refused. Empty text is
    // refused too, which is what rejects a code such as "L".
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool allLetters(QStringView text)
{
    // Empty text passes, so a bare number such as "1257" is accepted as a code.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// A code without its week 1 / month 1 marker and without a country prefix.
TaxCodeInfo parsedBody(const QString& code, bool nonCumulative)
{
    if (code == QLatin1String("NT"))
        return TaxCodeInfo::noTaxValue();
    // Checked before the general form, which would reject these names: BR has no leading digits.
    // The rates are fixed here and do not follow the PayrollTaxRates of the year.
    const std::pair<const char*, double> flatRates[] = {{"BR", 0.2}, {"D0", 0.4}, {"D1", 0.45}};
    for (const auto& [name, rate] : flatRates) {
        if (code == QLatin1String(name)) {
            TaxCodeInfo info;
            info.nonCumulative = nonCumulative;
            info.flatRate = rate;
            return info;
        }
    }
    TaxCodeInfo info;
    info.nonCumulative = nonCumulative;
    if (code.startsWith(u'K')) {
        bool number = false;
        const qint64 amount = QStringView(code).mid(1).toLongLong(&number);
        // K475 gives -4,750, which adds to taxable pay when subtracted later. If what follows the
        // K is not a number the allowance is 0, yet the code still counts as recognised.
        info.allowance = number ? -double(amount) * 10 : 0;
        return info;
    }
    qsizetype digits = 0;
    while (digits < code.size() && code[digits] >= u'0' && code[digits] <= u'9')
        ++digits;
    const QStringView number = QStringView(code).left(digits);
    // 1257L splits into 1257 and L and gives 12,570. A digit after the letters, as in 12L5, makes
    // the code unrecognised.
    if (!allDigits(number) || !allLetters(QStringView(code).mid(digits)))
        return TaxCodeInfo::noTaxValue(TaxCodeInfo::Reading::notRecognised);
    info.allowance = number.toDouble() * 10;
    return info;
}

// Scottish codes carry bands of their own, D2 and D3 among them.
bool isScottishBody(const QString& body, bool nonCumulative)
{
    // D2 and D3 are named here because parsedBody does not know them. Other bodies count only if
    // they would be valid without the S, so a stray word starting with S is reported as not
    // recognised.
    return body == QLatin1String("D2") || body == QLatin1String("D3")
        || parsedBody(body, nonCumulative).reading == TaxCodeInfo::Reading::recognised;
}

// Expects a full year's taxable pay, because the limits are annual; callers scale up first and
// scale the result back. With limits of 100 and 300 and rates of 0.2, 0.4 and 0.45, 400 is taxed
// 20 + 80 + 45 = 145.
double bandTax(double annual, const PayrollTaxRates& rates)
{
    if (annual <= 0)
        return 0;
    if (annual <= rates.basicRateLimit)
        return rates.basicRate * annual;
    const double basicBand = rates.basicRate * rates.basicRateLimit;
    if (annual <= rates.higherRateLimit)
        return basicBand + rates.higherRate * (annual - rates.basicRateLimit);
    return basicBand + rates.higherRate * (rates.higherRateLimit - rates.basicRateLimit)
        + rates.additionalRate * (annual - rates.higherRateLimit);
}

// The result is used as a divisor, so zero or a negative count becomes 12.
int periodsOrMonthly(int periodsPerYear) { return periodsPerYear < 1 ? 12 : periodsPerYear; }

// What a category pays: the employee's rates below and above the upper earnings limit,
// and where the employer's NI starts.
struct NiRow {
    enum class EmployerFrom { secondaryThreshold, upperEarningsLimit, nothing };

    double mainRate = 0;
    double upperRate = 0;
    EmployerFrom employerFrom = EmployerFrom::secondaryThreshold;
};

// The single table of categories: knowsCategory and niRowFor both read it, so a letter added here
// is both reported as known and priced.
std::optional<NiRow> knownNiRow(const QString& category, const PayrollTaxRates& rates)
{
    using From = NiRow::EmployerFrom;
    const QString letter = category.trimmed().toUpper();
    if (letter == QLatin1String("A"))
        return NiRow{rates.employeeMainRate, rates.employeeUpperRate, From::secondaryThreshold};
    if (letter == QLatin1String("B"))
        return NiRow{rates.employeeReducedRate, rates.employeeUpperRate, From::secondaryThreshold};
    if (letter == QLatin1String("C"))
        return NiRow{0, 0, From::secondaryThreshold};
    if (letter == QLatin1String("H") || letter == QLatin1String("M"))
        return NiRow{rates.employeeMainRate, rates.employeeUpperRate, From::upperEarningsLimit};
    if (letter == QLatin1String("Z"))
        return NiRow{rates.employeeDeferredRate, rates.employeeUpperRate, From::upperEarningsLimit};
    if (letter == QLatin1String("X"))
        return NiRow{0, 0, From::nothing};
    return std::nullopt;
}

NiRow niRowFor(const QString& category, const PayrollTaxRates& rates)
{
    // The fallback is evaluated and dereferenced on every call, even for a known letter, so the
    // table must keep its row for A.
    return knownNiRow(category, rates).value_or(*knownNiRow(QStringLiteral("A"), rates));
}

// The NI on gross pay against thresholds already scaled to its period.
NiResult niOn(const NiRow& row, double gross, double primary, double upper, double secondary, double employerRate)
{
    NiResult result;
    // Pay exactly at a threshold owes nothing on it. With thresholds of 100 and 400 and rates of
    // 0.08 and 0.02, a gross of 500 costs the employee 24 + 2 = 26.
    if (gross > primary) {
        result.employeeNi = gross <= upper ? row.mainRate * (gross - primary)
                                           : row.mainRate * (upper - primary) + row.upperRate * (gross - upper);
    }
    double employerFrom = secondary;
    switch (row.employerFrom) {
    case NiRow::EmployerFrom::secondaryThreshold:
        break;
    case NiRow::EmployerFrom::upperEarningsLimit:
        employerFrom = upper;
        break;
    case NiRow::EmployerFrom::nothing:
        return result;
    }
    if (gross > employerFrom)
        result.employerNi = employerRate * (gross - employerFrom);
    return result;
}

} // namespace

namespace TaxCodeParser {

TaxCodeInfo parse(const QString& code)
{
    QString text = code.trimmed().toUpper();
    bool nonCumulative = false;
    // The marker goes first so that the rest can be matched as a plain code. "1257L W1" leaves
    // "1257L " and the second trim removes the blank, which would otherwise fail the letter check.
    if (text.endsWith(QLatin1String("W1")) || text.endsWith(QLatin1String("M1"))) {
        text.chop(2);
        text = text.trimmed();
        nonCumulative = true;
    }
    if (text.startsWith(u'S') && isScottishBody(text.mid(1), nonCumulative))
        return TaxCodeInfo::noTaxValue(TaxCodeInfo::Reading::scottish);
    if (text.startsWith(u'C') && text.size() > 1)
        return parsedBody(text.mid(1), nonCumulative);
    return parsedBody(text, nonCumulative);
}

} // namespace TaxCodeParser

namespace PayeCalculator {

int taxPeriodNumber(const QDate& paymentDate, PayFrequency frequency)
{
    const QDate yearStart(taxYearStartFor(paymentDate), 4, 6);
    switch (frequency) {
    case PayFrequency::weekly:
        // Whole weeks elapsed plus one: 6 to 12 April is week 1, and 13 April, 7 days in, is week
        // 2.
        return int(yearStart.daysTo(paymentDate) / 7) + 1;
    case PayFrequency::fortnightly:
        return int(yearStart.daysTo(paymentDate) / 14) + 1;
    case PayFrequency::monthly:
        break;
    }
    // Tax months run from the 6th to the 5th of the next month.
    const int months = (paymentDate.year() - yearStart.year()) * 12 + paymentDate.month() - 4
        - (paymentDate.day() < 6 ? 1 : 0);
    // For 5 April of the following year: 12 + 4 - 4 - 1 = 11 months elapsed, so month 12.
    return months + 1;
}

PayeResult calculatePaye(int period, int periodsPerYear, const TaxCodeInfo& code, double taxablePay,
    double taxablePayBefore, double taxPaidBefore, const PayrollTaxRates& rates)
{
    // Must come before the other branches: a no-tax code has a zero allowance and would otherwise
    // be taxed on all its pay.
    if (code.noTax)
        return {};
    if (code.flatRate)
        return {std::max(0.0, taxablePay * *code.flatRate)};
    const double g = periodsOrMonthly(periodsPerYear);
    if (code.nonCumulative) {
        // The period's taxable pay is multiplied up to a year, put through the annual bands and
        // divided back. Earlier pay and tax are ignored.
        const double taxable = std::max(0.0, taxablePay - code.allowance / g);
        return {std::max(0.0, bandTax(taxable * g, rates) / g)};
    }
    const double n = std::max(1, period);
    const double toDate = std::max(0.0, taxablePayBefore + taxablePay - code.allowance * n / g);
    // Month 3 on 1257L at 3,000 a month: 9,000 - 3,142.50 = 5,857.50 to date, or 23,430 a year. At
    // a basic rate of 20% that is 4,686, and 3/12 of it is 1,171.50. Less the 781 taken in months
    // 1 and 2, 390.50 is due.
    const double dueToDate = toDate > 0 ? n / g * bandTax(toDate * g / n, rates) : 0;
    // Tax overpaid earlier is not returned here, but it stays in the total already paid and so
    // reduces what later periods owe.
    return {std::max(0.0, dueToDate - taxPaidBefore)};
}

} // namespace PayeCalculator

namespace NiCalculator {

bool knowsCategory(const QString& letter)
{
    // Whether a letter has a row does not depend on the rates, so the first year's table serves
    // for any year.
    return knownNiRow(letter, kPayrollTaxRatesByYear.front()).has_value();
}

NiResult calculateNi(const QString& category, int periodsPerYear, double grossPay, const PayrollTaxRates& rates)
{
    const double g = periodsOrMonthly(periodsPerYear);
    return niOn(niRowFor(category, rates), grossPay, rates.primaryThreshold / g, rates.upperEarningsLimit / g,
        rates.secondaryThreshold / g, rates.employerRate);
}

NiResult calculateDirectorNi(const QString& category, double grossPay, double grossBefore, const NiResult& paidBefore,
    const PayrollTaxRates& rates)
{
    // The whole year's gross is priced at the current category. With an annual threshold of
    // 12,000, a payment of 5,000 after 10,000 is charged on 3,000, while the first 10,000 owed
    // nothing.
    const NiResult toDate = niOn(niRowFor(category, rates), grossBefore + grossPay, rates.primaryThreshold,
        rates.upperEarningsLimit, rates.secondaryThreshold, rates.employerRate);
    return {std::max(0.0, toDate.employeeNi - paidBefore.employeeNi),
        std::max(0.0, toDate.employerNi - paidBefore.employerNi)};
}

} // namespace NiCalculator

} // namespace ravelin
