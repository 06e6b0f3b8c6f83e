#include "utils/stock/transfer_report_sections.h"

#include "utils/export_service/document_formats.h"

namespace ravelin::restock {

QList<ReportSection> transferReportSections(
    const QList<TransferItem>& items, const QString& storageName, const QList<TransferItem>& stocked, const QString& shopName)
{
    const QString bullet = QStringLiteral("• ");
    QStringList moved, corrected, notFound, notMoved;
    for (const TransferItem& item : items) {
        const QString label = itemLabel(item.product.title, item.variant.title);
        const qint64 effective = item.effectiveQty();
        if (effective > 0)
            moved.append(bullet + label + QStringLiteral("  ×") + QString::number(effective));
        if (item.foundStock != item.fromStock)
            corrected.append(bullet + label + QStringLiteral(": system %1 → found %2").arg(item.fromStock).arg(item.foundStock));
        if (effective == 0 && item.foundStock <= 0)
            notFound.append(bullet + label);
        else if (effective == 0)
            notMoved.append(bullet + label);
    }
    QList<ReportSection> sections;
    const auto add = [&](const QString& title, const QStringList& rows) {
        if (!rows.isEmpty())
            sections.append({title + QStringLiteral(" (%1)").arg(rows.size()), rows});
    };
    add(QStringLiteral("Transferred"), moved);
    add(QStringLiteral("Stock corrections at ") + storageName, corrected);
    add(QStringLiteral("Skipped — not found"), notFound);
    add(QStringLiteral("Skipped — not transferred"), notMoved);
    QStringList newlyStocked;
    for (const TransferItem& item : stocked)
        newlyStocked.append(bullet + itemLabel(item.product.title, item.variant.title));
    add(QStringLiteral("Stocked at ") + shopName + QStringLiteral(" first"), newlyStocked);
    return sections;
}

} // namespace ravelin::restock
