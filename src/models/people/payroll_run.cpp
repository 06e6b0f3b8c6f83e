/*
 * Stores and reads pay runs with their entries, and works out net pay, run totals and the order in
 * which runs are paid. Amounts sit in the entries as pounds in doubles, but each is turned into
 * whole pence before it is added, so the sums are integer sums. A run's map holds a list of entry
 * maps and, when there is one, a submission map; reading goes down the same tree, and a failure in
 * a nested part fails the whole run.
 */
#include "models/people/payroll_run.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "utils/pence.h"

#include <QVariantList>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

// The entries of a run; none when the key is missing.
QList<PayrollEntry> storedEntries(const QVariantMap& map)
{
    const QVariant value = map.value(PayrollRun::kEntries);
    QList<PayrollEntry> entries;
    // A missing key and a stored null both mean a run without entries.
    if (!value.isValid() || value.isNull())
        return entries;
    // The type is tested first because toList() gives an empty list for a value it cannot convert,
    // which would pass damaged data off as a run that paid nobody.
    if (value.typeId() != QMetaType::QVariantList)
        throw Error(QStringLiteral("The stored field \"%1\" is not a list.").arg(PayrollRun::kEntries));
    // One entry that is not a map rejects the run; skipping it would leave totals that silently
    // omit an employee.
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            throw Error(QStringLiteral("An entry of \"%1\" is not a map.").arg(PayrollRun::kEntries));
        entries.append(PayrollEntry::fromMap(entry.toMap()));
    }
    return entries;
}

std::optional<int> storedPeriod(const QVariantMap& map)
{
    const std::optional<qint64> period = stored::checkedWhole(map, PayrollEntry::kPeriodNumber);
    if (!period)
        return std::nullopt;
    // The value is held within the range of int before the cast, so 3,000,000,000 reads as
    // 2,147,483,647 instead of wrapping to a negative period.
    return int(std::clamp<qint64>(*period, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The callable must return pence, not pounds, as its results are added unconverted. An empty list
// gives 0.
template <typename Figure>
qint64 sumOf(const QList<PayrollEntry>& entries, Figure figure)
{
    qint64 total = 0;
    for (const PayrollEntry& entry : entries)
        total = pence::add(total, figure(entry));
    return total;
}

} // namespace

qint64 PayrollEntry::netPay() const
{
    qint64 net = pence::fromPounds(grossPay);
    // Each deduction is converted on its own and then subtracted. A gross of 2000.00 with NI
    // 76.20, PAYE 190.40, no other deductions and pension 50.00 gives 200000 - 7620 - 19040 - 0 -
    // 5000 = 168340 pence. There is no floor at zero, so deductions above the gross give a
    // negative net.
    for (const double deduction : {employeeNi, paye, otherDeductions, employeePension})
        net = pence::add(net, -pence::fromPounds(deduction));
    return net;
}

PayrollEntry PayrollEntry::copyWith(std::optional<QString> niCategory, std::optional<int> periodNumber,
    std::optional<QString> taxCode, const YearToDate& yearToDate) const
{
    PayrollEntry copy = *this;
    if (niCategory)
        copy.niCategory = std::move(niCategory);
    // Unlike the code and the category, the period is assigned unconditionally: passing none
    // clears the one copied from the entry.
    copy.periodNumber = periodNumber;
    if (taxCode)
        copy.taxCode = std::move(taxCode);
    copy.ytdGross = yearToDate.gross;
    copy.ytdTax = yearToDate.tax;
    copy.ytdEmployeeNi = yearToDate.employeeNi;
    copy.ytdEmployerNi = yearToDate.employerNi;
    copy.ytdEmployeePension = yearToDate.employeePension;
    return copy;
}

QVariantMap PayrollEntry::toMap() const
{
    QVariantMap map{{kId, id}, {kEmployeeId, employeeId}, {kEmployeeName, employeeName}, {kGrossPay, grossPay},
        {kEmployeeNi, employeeNi}, {kPaye, paye}, {kOtherDeductions, otherDeductions}, {kEmployerNi, employerNi},
        {kEmployeePension, employeePension}, {kEmployerPension, employerPension},
        {kPensionTaxRelief, pensionTaxRelief}, {kHolidayPay, holidayPay}, {kYtdGross, ytdGross}, {kYtdTax, ytdTax},
        {kYtdEmployeeNi, ytdEmployeeNi}, {kYtdEmployerNi, ytdEmployerNi}, {kYtdEmployeePension, ytdEmployeePension}};
    stored::putText(map, kTaxCode, taxCode);
    stored::putText(map, kNiCategory, niCategory);
    // An unset period leaves the key out, so it reads back as unset and not as period 0.
    if (periodNumber)
        map.insert(kPeriodNumber, qint64(*periodNumber));
    return map;
}

PayrollEntry PayrollEntry::fromMap(const QVariantMap& map)
{
    // Reads an optional figure; the fallback applies when the key yields no value, while a value
    // of the wrong kind still fails.
    const auto figure = [&](const QString& key, double fallback) {
        return stored::checkedPounds(map, key).value_or(fallback);
    };
    PayrollEntry entry;
    entry.id = stored::requiredText(map, kId);
    entry.employeeId = stored::requiredText(map, kEmployeeId);
    entry.employeeName = stored::requiredText(map, kEmployeeName);
    entry.grossPay = stored::requiredPounds(map, kGrossPay);
    entry.employeeNi = figure(kEmployeeNi, 0);
    entry.paye = figure(kPaye, 0);
    entry.otherDeductions = figure(kOtherDeductions, 0);
    entry.employerNi = figure(kEmployerNi, 0);
    entry.employeePension = figure(kEmployeePension, 0);
    entry.employerPension = figure(kEmployerPension, 0);
    entry.pensionTaxRelief = figure(kPensionTaxRelief, 0);
    entry.holidayPay = figure(kHolidayPay, 0);
    entry.taxCode = stored::checkedText(map, kTaxCode);
    entry.niCategory = stored::checkedText(map, kNiCategory);
    entry.periodNumber = storedPeriod(map);
    // Entries stored before the year-to-date figures were kept count their own period.
    entry.ytdGross = figure(kYtdGross, entry.grossPay);
    // These fallbacks use figures already read into the entry, so the period's own figures must be
    // assigned first. An entry with PAYE of 190.40 and no year-to-date tax gets 190.40 here.
    entry.ytdTax = figure(kYtdTax, entry.paye);
    entry.ytdEmployeeNi = figure(kYtdEmployeeNi, entry.employeeNi);
    entry.ytdEmployerNi = figure(kYtdEmployerNi, entry.employerNi);
    entry.ytdEmployeePension = figure(kYtdEmployeePension, entry.employeePension);
    return entry;
}

bool PayrollRun::paidBefore(const PayrollRun& a, const PayrollRun& b)
{
    // Only the calendar days are compared, so runs dated 09:00 and 17:00 on one day tie here and
    // go on to the creation time.
    const QDate first = a.paymentDate.date();
    const QDate second = b.paymentDate.date();
    if (first != second)
        return first < second;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    // The id settles runs with equal day and creation time, so runs with different ids always have
    // a definite order, whatever order they were loaded in.
    return a.id < b.id;
}

qint64 PayrollRun::totalGross() const
{
    return sumOf(entries, [](const PayrollEntry& e) { return pence::fromPounds(e.grossPay); });
}

qint64 PayrollRun::totalPaye() const
{
    return sumOf(entries, [](const PayrollEntry& e) { return pence::fromPounds(e.paye); });
}

qint64 PayrollRun::totalEmployeeNi() const
{
    return sumOf(entries, [](const PayrollEntry& e) { return pence::fromPounds(e.employeeNi); });
}

qint64 PayrollRun::totalEmployerNi() const
{
    return sumOf(entries, [](const PayrollEntry& e) { return pence::fromPounds(e.employerNi); });
}

qint64 PayrollRun::totalNet() const
{
    // Adding up netPay() keeps the total equal to the sum of the amounts paid to each employee.
    return sumOf(entries, [](const PayrollEntry& e) { return e.netPay(); });
}

QVariantMap PayrollRun::toMap() const
{
    QVariantList list;
    list.reserve(entries.size());
    for (const PayrollEntry& entry : entries)
        list.append(entry.toMap());
    QVariantMap map{{kId, id}, {kPeriodStart, stored::isoText(periodStart)}, {kPeriodEnd, stored::isoText(periodEnd)},
        {kPaymentDate, stored::isoText(paymentDate)}, {kEntries, list}, {kCreatedAt, stored::isoText(createdAt)}};
    // Empty notes are left out just like unset ones, so the two are stored alike.
    if (notes && !notes->isEmpty())
        map.insert(kNotes, *notes);
    if (submission)
        map.insert(kSubmission, submission->toMap());
    stored::putDateTime(map, kBacsExportedAt, bacsExportedAt);
    return map;
}

PayrollRun PayrollRun::fromMap(const QVariantMap& map)
{
    PayrollRun run;
    run.id = stored::requiredText(map, kId);
    run.periodStart = stored::requiredDateTime(map, kPeriodStart);
    run.periodEnd = stored::requiredDateTime(map, kPeriodEnd);
    run.paymentDate = stored::requiredDateTime(map, kPaymentDate);
    run.entries = storedEntries(map);
    run.notes = stored::checkedText(map, kNotes);
    run.createdAt = stored::requiredDateTime(map, kCreatedAt);
    if (const std::optional<QVariantMap> submission = stored::checkedMap(map, kSubmission))
        run.submission = RunSubmission::fromMap(*submission);
    // A missing or null time means no export was recorded. Any other value goes through the
    // required reader, so an unreadable one fails the run and is not mistaken for a run never
    // exported.
    if (map.contains(kBacsExportedAt) && !map.value(kBacsExportedAt).isNull())
        run.bacsExportedAt = stored::requiredDateTime(map, kBacsExportedAt);
    return run;
}

} // namespace ravelin
