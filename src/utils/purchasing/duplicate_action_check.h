#pragma once

#include "models/purchasing/invoice_line.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin {

// Invoice lines matched to one shop variant that tick the same action more than once:
// every line of the variant, and the actions duplicated ("cost price", "sell price",
// "receive stock", in that order).
struct DuplicateActionConflict {
    QStringList actions;
    QList<InvoiceLine> group;

    bool operator==(const DuplicateActionConflict&) const = default;
};

// The conflicts among the lines, by the order in which each variant first occurs; lines
// without a matched variant take no part. Never fails.
QList<DuplicateActionConflict> findDuplicateActionConflicts(const QList<InvoiceLine>& lines);

inline const QString kDuplicateActionsTitle = QStringLiteral("Two lines point at the same product");
// The dialog's text: the count, what to do, then the first six conflicts.
QString duplicateActionsText(const QList<DuplicateActionConflict>& conflicts);

} // namespace ravelin
