/*
 * Finds invoice lines that would repeat an action on one shop variant, and words the warning about
 * them. Lines are first grouped by variant, then the ticks are counted within each group, and the
 * text is built from the conflicts that result.
 */
#include "utils/purchasing/duplicate_action_check.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

QList<DuplicateActionConflict> findDuplicateActionConflicts(const QList<InvoiceLine>& lines)
{
    QList<QList<InvoiceLine>> groups;
    // Holds positions rather than pointers, because appending to the groups may move them. The
    // list beside it keeps the order of first occurrence, which a hash does not.
    QHash<QString, qsizetype> groupOf;
    for (const InvoiceLine& line : lines) {
        // An empty variant id counts as no match; otherwise unrelated lines with empty ids would
        // form one group.
        if (!line.catalogueMatch || !line.catalogueMatch->shopifyVariantId || line.catalogueMatch->shopifyVariantId->isEmpty())
            continue;
        const QString& variant = *line.catalogueMatch->shopifyVariantId;
        const auto found = groupOf.constFind(variant);
        if (found == groupOf.cend()) {
            groupOf.insert(variant, groups.size());
            groups.append({line});
        } else {
            groups[*found].append(line);
        }
    }
    QList<DuplicateActionConflict> conflicts;
    for (const QList<InvoiceLine>& group : groups) {
        if (group.size() < 2)
            continue;
        // Takes a pointer to a member so that the same count serves the three ticks.
        const auto count = [&group](bool InvoiceLine::*tick) {
            return std::count_if(group.cbegin(), group.cend(), [tick](const InvoiceLine& line) { return line.*tick; });
        };
        QStringList actions;
        if (count(&InvoiceLine::updateCostPrice) > 1)
            actions.append(QStringLiteral("cost price"));
        if (count(&InvoiceLine::updateSellPrice) > 1)
            actions.append(QStringLiteral("sell price"));
        if (count(&InvoiceLine::receiveStock) > 1)
            actions.append(QStringLiteral("receive stock"));
        if (!actions.isEmpty())
            conflicts.append({actions, group});
    }
    return conflicts;
}

QString duplicateActionsText(const QList<DuplicateActionConflict>& conflicts)
{
    // Limits the listing, not the count: 8 conflicts show six and then "…and 2 more".
    constexpr qsizetype kListed = 6;
    const qsizetype n = conflicts.size();
    QString text = QString::number(n) + (n == 1 ? QStringLiteral(" product has") : QStringLiteral(" products have"))
        + QStringLiteral(" the same action ticked on more than one invoice line matched to it. Committing would fail or "
                         "double-count. On the Price Review / Lines Needing Action step, leave the action ticked on ONE "
                         "line only (or re-match the other line) \u2014 then commit again:\n\n");
    QStringList rows;
    for (qsizetype i = 0; i < std::min(kListed, n); ++i) {
        QStringList names;
        for (const InvoiceLine& line : conflicts.at(i).group)
            names.append(line.productName);
        rows.append(QStringLiteral("\u2022 ") + names.join(QStringLiteral("  +  ")) + QStringLiteral("\n   (both set to: ")
            + conflicts.at(i).actions.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    text += rows.join(QLatin1Char('\n'));
    if (n > kListed)
        text += QStringLiteral("\n\u2026and %1 more").arg(n - kListed);
    return text;
}

} // namespace ravelin
