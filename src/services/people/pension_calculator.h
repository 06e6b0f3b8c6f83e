#pragma once

#include "models/pension_scheme_config.h"
#include "services/people/tax_year.h"

#include <QDate>

#include <array>
#include <optional>

// The workplace pension's pure rules, applied at every pay run: the auto-enrolment
// assessment of each employee on the payment date and the contributions of the period.
// They read no store and never fail; nothing is rounded here.
namespace ravelin {

struct Employee;

// The outcome of an assessment.
enum class PensionStatus {
    active, // already a member and contributing
    eligibleJobholder, // must be enrolled automatically
    nonEligibleJobholder, // may opt in, and the employer must then contribute
    entitledWorker, // may join; no employer contribution is due
    notEligible,
    optedOut,
    ceasedMembership,
    postponed,
};

// The statutory figures of one tax year, annual pounds.
struct PensionStatutoryRates {
    // The calendar year in which the tax year starts on 6 April.
    int taxYear = 0;
    double earningsTrigger = 0;
    // The lower and upper limits of qualifying earnings.
    double lowerLimit = 0;
    double upperLimit = 0;

    bool operator==(const PensionStatutoryRates&) const = default;
};

// Oldest first; a later year is a new row, never an edit of one.
extern const std::array<PensionStatutoryRates, 3> statutoryRatesByYear;

// The row of a payment: the last row whose year is not after the payment's tax year; a
// payment before the first row's year takes the first row.
const PensionStatutoryRates& statutoryRatesFor(const QDate& paymentDate);

// What of an employee the assessment reads: the date of birth and the four flags that
// override it.
struct PensionMember {
    std::optional<QDate> dateOfBirth;
    bool activeMember = false;
    bool optedOut = false;
    bool ceased = false;
    bool postponed = false;

    static PensionMember of(const Employee& employee);
};

struct PensionableEarnings {
    // Pounds for the period.
    double amount = 0;
};

// One period's pension figures, pounds.
struct PensionResult {
    // Taken from the employee's net pay.
    double employeeContribution = 0;
    // Under relief at source, the basic-rate relief the provider adds to the pot; 0
    // under net pay.
    double providerRelief = 0;
    // Never taken from pay.
    double employerContribution = 0;
    // The pay PAYE is worked out on: the gross less the contribution under net pay,
    // else the gross.
    double taxablePay = 0;
    // The gross, on which National Insurance is always worked out.
    double grossPay = 0;

    bool operator==(const PensionResult&) const = default;
};

// The first flag set of opted out, ceased and postponed; then without a date of birth,
// or aged under 16 or 75 and over, not eligible; aged 22 to 65 earning at least the
// trigger an eligible jobholder; otherwise a non-eligible jobholder from the lower limit,
// else an entitled worker. Ages are taken on the assessment date.
PensionStatus assessPensionStatus(
    const QDate& date, const PensionMember& member, const PensionStatutoryRates& rates, double annualEarnings);

// The period's gross within the qualifying-earnings band (or, without it, the whole
// gross), floored at 0; fewer than one period a year counts as monthly.
PensionableEarnings pensionableEarningsFor(
    int periodsPerYear, const PensionStatutoryRates& rates, bool useQualifyingEarnings, double grossPay);

// The period's contributions: none while the scheme is off, and none but for an active
// member (flagged, unless opted out, ceased or postponed) or an eligible jobholder.
PensionResult calculatePension(const PensionMember& member, const QDate& paymentDate, int periodsPerYear,
    double grossPay, const PensionStatutoryRates& rates, const PensionSchemeConfig& scheme);

} // namespace ravelin
