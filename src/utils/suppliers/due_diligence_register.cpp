/*
 * Turns the compliance state of suppliers into what the register shows and exports: chip counts
 * and filtered entries, cell and row tones, notes, summaries, tooltips and export rows. The
 * functions hold no state, and those that depend on the time take it as an argument.
 * checkOutcomeTone colours both cells and notes, while the row tint and the summary of one
 * supplier's checks choose their tones by their own rules.
 */
#include "utils/suppliers/due_diligence_register.h"

#include "design/status_tone.h"
#include "utils/suppliers/due_diligence_documents.h"

#include <QStringList>

#include <algorithm>

namespace ravelin {

QString registerFilterLabel(RegisterFilter filter)
{
    switch (filter) {
    case RegisterFilter::all:
        return QStringLiteral("All");
    case RegisterFilter::needsAction:
        return QStringLiteral("Needs action");
    case RegisterFilter::notApproved:
        return QStringLiteral("Not approved");
    // Breaks to the return below, so that every path returns a text; the other label switches here
    // end the same way.
    case RegisterFilter::neverChecked:
        break;
    }
    return QStringLiteral("Never checked");
}

// The chip, runnable and missing counts cover the whole list whatever the filter is; only the
// shown entries depend on it.
RegisterTallies RegisterTallies::of(const QList<SupplierCompliance>& list, const QDateTime& now, RegisterFilter filter)
{
    RegisterTallies tallies;
    tallies.chips[0] = list.size();
    // Takes the list whole, which shares its data instead of appending entry by entry; the loop
    // must then add nothing to it.
    if (filter == RegisterFilter::all)
        tallies.shown = list;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const SupplierCompliance& entry : list) {
        // The positions must follow the order of RegisterFilter, as the filter's value is used as
        // an index below. The tests are independent, so one supplier can count in several chips
        // and the chips need not add up to the first.
        const std::array<bool, 4> kept{true, entry.needsActionAt(nowMs), entry.hasFinding(), entry.neverChecked()};
        // Starts at 1 because the first chip already holds the size of the list.
        for (std::size_t i = 1; i < kept.size(); ++i)
            tallies.chips[i] += kept[i] ? 1 : 0;
        if (filter != RegisterFilter::all && kept[std::size_t(filter)])
            tallies.shown << entry;
        bool any = false;
        for (std::size_t i = 0; i < kCheckTypes.size(); ++i) {
            // A supplier for which only the VAT check can run adds 1 to missing for each of the
            // other two types and 1 to runnable.
            const bool held = entry.canCheck(kCheckTypes[i]);
            any = any || held;
            tallies.missing[i] += held ? 0 : 1;
        }
        tallies.runnable += any ? 1 : 0;
    }
    return tallies;
}

QString checkCellLabel(CheckType type)
{
    return type == CheckType::companiesHouse ? QStringLiteral("Cos Ho.") : checkTypeLabel(type);
}

QString checkReferenceLabel(CheckType type)
{
    switch (type) {
    case CheckType::awrs:
        return QStringLiteral("AWRS reference");
    case CheckType::vat:
        return QStringLiteral("VAT number");
    case CheckType::companiesHouse:
        break;
    }
    return QStringLiteral("company number");
}

StatusTone checkOutcomeTone(CheckOutcome outcome)
{
    switch (outcome) {
    case CheckOutcome::approved:
        return StatusTone::good;
    case CheckOutcome::notApproved:
    case CheckOutcome::notFound:
        return StatusTone::bad;
    case CheckOutcome::invalidFormat:
    case CheckOutcome::error:
        break;
    }
    return StatusTone::warning;
}

// The counts must be in the order of kCheckTypes, as RegisterTallies fills them. A type with a
// count of zero is left out of the sentence.
QString missingReferenceBanner(const std::array<qint64, 3>& missing)
{
    QStringList parts;
    for (std::size_t i = 0; i < kCheckTypes.size(); ++i) {
        if (missing[i] > 0)
            parts << QString::number(missing[i]) + QStringLiteral(" without a ") + checkReferenceLabel(kCheckTypes[i]);
    }
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Some checks cannot be run because no reference is held: ") + parts.join(QStringLiteral(", "))
        + QStringLiteral(". AWRS and VAT references are printed on the supplier's invoices \u2014 add them on the "
                         "supplier's Compliance tab, or import an invoice and the app will offer to save what it finds.");
}

CheckCellStatus checkCellStatus(const SupplierCompliance& entry, CheckType type)
{
    // A past check is looked for first, so a supplier whose reference has since been removed still
    // shows its last outcome rather than "No reference".
    const DueDiligenceCheck* check = entry.latestOf(type);
    if (check)
        return {checkOutcomeLabel(check->outcome), checkOutcomeTone(check->outcome), check->checkedAt};
    if (!entry.canCheck(type))
        return {QStringLiteral("No reference"), StatusTone::warning, std::nullopt};
    return {QStringLiteral("Never checked"), StatusTone::neutral, std::nullopt};
}

// The order of the tests sets the precedence: a supplier with both a finding and an overdue review
// is bad, not warning.
StatusTone registerRowTone(const SupplierCompliance& entry, const QDateTime& now)
{
    if (entry.hasFinding())
        return StatusTone::bad;
    if (!entry.missingReferences().isEmpty() || entry.isOverdue(now))
        return StatusTone::warning;
    return entry.neverChecked() ? StatusTone::neutral : StatusTone::good;
}

QList<RegisterNote> registerNotes(const SupplierCompliance& entry)
{
    QList<RegisterNote> notes;
    for (CheckType type : kCheckTypes) {
        // Only the latest check of each type counts, so a refusal followed by an approval leaves
        // no note.
        const DueDiligenceCheck* check = entry.latestOf(type);
        if (check && check->outcome != CheckOutcome::approved)
            notes.append({checkOutcomeTone(check->outcome), false,
                checkTypeLabel(type) + QStringLiteral(": ") + checkOutcomeWords(check->outcome).advice});
    }
    // The outcome is not tested here, so an approved check whose name differs still gets its note.
    for (const DueDiligenceCheck& check : entry.nameMismatches()) {
        notes.append({StatusTone::warning, true,
            QStringLiteral("The ") + checkTypeLabel(check.type) + QStringLiteral(" check returned \"")
                + check.hmrcName.value_or(QString()) + QStringLiteral("\", which does not match our record of \"")
                + check.supplierName + QStringLiteral("\". Check the reference belongs to this supplier.")});
    }
    return notes;
}

RegisterRow registerRowOf(const SupplierCompliance& entry)
{
    // Both helpers turn a null check into an empty optional, so a type never checked leaves its
    // cells unset.
    const auto checkedAt = [](const DueDiligenceCheck* check) {
        return check ? std::optional<QDateTime>(check->checkedAt) : std::nullopt;
    };
    const auto outcome = [](const DueDiligenceCheck* check) {
        return check ? std::optional<QString>(checkOutcomeLabel(check->outcome)) : std::nullopt;
    };
    RegisterRow row;
    row.supplierName = entry.supplier.name;
    row.awrsUrn = entry.supplier.awrsUrn;
    row.vatNumber = entry.supplier.vatNumber;
    row.companyNumber = entry.supplier.companyRegNumber;
    row.awrsCheckedAt = checkedAt(entry.latestOf(CheckType::awrs));
    row.awrsOutcome = outcome(entry.latestOf(CheckType::awrs));
    row.vatCheckedAt = checkedAt(entry.latestOf(CheckType::vat));
    row.vatOutcome = outcome(entry.latestOf(CheckType::vat));
    row.companiesHouseCheckedAt = checkedAt(entry.latestOf(CheckType::companiesHouse));
    row.companiesHouseOutcome = outcome(entry.latestOf(CheckType::companiesHouse));
    // The status in the held company record wins; without a record, or with one that gives no
    // status, the text of the latest Companies House check stands in. With neither, the status
    // stays unset.
    if (entry.companyRecord && entry.companyRecord->profile.companyStatus)
        row.companyStatus = entry.companyRecord->profile.companyStatus;
    else if (const DueDiligenceCheck* check = entry.latestOf(CheckType::companiesHouse))
        row.companyStatus = check->statusText;
    row.nextReviewDue = entry.nextReviewDue();
    return row;
}

// Nothing is filtered here, so the caller must pass the full list, not the shown entries, for the
// export to cover every supplier.
QList<RegisterRow> registerRowsOf(const QList<SupplierCompliance>& list)
{
    QList<RegisterRow> rows;
    rows.reserve(list.size());
    for (const SupplierCompliance& entry : list)
        rows << registerRowOf(entry);
    return rows;
}

CheckOneSummary checkOneSummary(const QString& supplierName, const QList<DueDiligenceCheck>& kept)
{
    // Must come before the tone is chosen: all_of is true for an empty list, which would tint a
    // run without checks as good.
    if (kept.isEmpty())
        return {supplierName + QStringLiteral(": no checks could be run."), std::nullopt};
    QStringList parts;
    for (const DueDiligenceCheck& check : kept)
        parts << checkTypeLabel(check.type) + QStringLiteral(": ") + checkOutcomeLabel(check.outcome);
    const bool finding = std::ranges::any_of(kept, [](const DueDiligenceCheck& check) {
        // The same two outcomes that checkOutcomeTone calls bad; the two places must change
        // together.
        return check.outcome == CheckOutcome::notApproved || check.outcome == CheckOutcome::notFound;
    });
    const bool allPassed =
        std::ranges::all_of(kept, [](const DueDiligenceCheck& check) { return check.outcome == CheckOutcome::approved; });
    // An approval beside a not found gives bad, an approval beside an error gives warning, and
    // approvals alone give good.
    return {supplierName + QStringLiteral(" \u2014 ") + parts.join(QStringLiteral(" \u00B7 ")),
        finding ? StatusTone::bad : allPassed ? StatusTone::good : StatusTone::warning};
}

// The number counts suppliers with at least one check that can run, not the checks themselves.
QString checkAllToolTip(qint64 runnable)
{
    if (runnable == 0)
        return QStringLiteral("No suppliers have a reference to check");
    return QStringLiteral("Check all ") + QString::number(runnable)
        + QStringLiteral(" suppliers (AWRS, VAT and Companies House where a reference is held)");
}

// Lists the types in the order given: AWRS and VAT read "Check now (AWRS, VAT)".
QString checkNowToolTip(const QList<CheckType>& runnable)
{
    if (runnable.isEmpty())
        return QStringLiteral("Add a reference first \u2014 nothing can be checked");
    QStringList labels;
    for (CheckType type : runnable)
        labels << checkTypeLabel(type);
    return QStringLiteral("Check now (") + labels.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace ravelin
