#pragma once

#include "models/suppliers/register_row.h"
#include "utils/suppliers/supplier_compliance.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

enum class StatusTone;

// The register's chips, in their order: every supplier, those needing action, those a
// register said no to, those never checked.
enum class RegisterFilter { all, needsAction, notApproved, neverChecked };
inline constexpr std::array<RegisterFilter, 4> kRegisterFilters = {
    RegisterFilter::all, RegisterFilter::needsAction, RegisterFilter::notApproved, RegisterFilter::neverChecked};

// "All", "Needs action", "Not approved", "Never checked".
QString registerFilterLabel(RegisterFilter filter);

// What the register's bar, banner and chips count and the entries the selected filter
// keeps (in list order), in one pass over the list.
struct RegisterTallies {
    std::array<qint64, 4> chips{}; // by kRegisterFilters
    qint64 runnable = 0; // suppliers with at least one check that can run
    std::array<qint64, 3> missing{}; // suppliers without the reference, by kCheckTypes
    QList<SupplierCompliance> shown;

    static RegisterTallies of(const QList<SupplierCompliance>& list, const QDateTime& now, RegisterFilter filter);
};

// "AWRS", "VAT", "Cos Ho.".
QString checkCellLabel(CheckType type);
// "AWRS reference", "VAT number", "company number".
QString checkReferenceLabel(CheckType type);
StatusTone checkOutcomeTone(CheckOutcome outcome);

// The banner naming how many suppliers lack each reference; empty when none does.
QString missingReferenceBanner(const std::array<qint64, 3>& missing);

// A check cell: "No reference" (warning) without the reference and a check, "Never
// checked" (neutral) with the reference and no check, else the latest outcome in its
// tone, with the time of that check.
struct CheckCellStatus {
    QString text;
    StatusTone tone{};
    std::optional<QDateTime> checkedAt;
};
CheckCellStatus checkCellStatus(const SupplierCompliance& entry, CheckType type);

// The row's background: bad with a finding, warning with a reference missing or a
// review overdue, good once something was checked, else neutral.
StatusTone registerRowTone(const SupplierCompliance& entry, const QDateTime& now);

// The notes under a row: each latest check not approved with its advice, then each name
// mismatch. Each note's tone colours its icon.
struct RegisterNote {
    StatusTone tone{};
    bool mismatch = false;
    QString text;
};
QList<RegisterNote> registerNotes(const SupplierCompliance& entry);

// One row of the exported register, of every supplier whatever the filter.
RegisterRow registerRowOf(const SupplierCompliance& entry);
QList<RegisterRow> registerRowsOf(const QList<SupplierCompliance>& list);

// The message after one supplier's checks: its name and each check's type and outcome,
// tinted bad for a finding, good when all passed, else warning; without checks, that
// none could be run.
struct CheckOneSummary {
    QString text;
    std::optional<StatusTone> tone;
};
CheckOneSummary checkOneSummary(const QString& supplierName, const QList<DueDiligenceCheck>& kept);

// The check-all button's and a row's check-now tooltips.
QString checkAllToolTip(qint64 runnable);
QString checkNowToolTip(const QList<CheckType>& runnable);

} // namespace ravelin
