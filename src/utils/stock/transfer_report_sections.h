#pragma once

#include "models/stock/transfer_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin::restock {

// One section of the "Transfer Complete" report: its title with its count and one row
// per line, each starting "• ".
struct ReportSection {
    QString title;
    QStringList rows;

    bool operator==(const ReportSection&) const = default;
};

// The sections that have lines, in order: transferred, storage corrections, skipped as
// not found, skipped as not transferred, and the items first stocked at the shop so
// that they could be moved there (`stocked`, at `shopName`).
QList<ReportSection> transferReportSections(const QList<TransferItem>& items, const QString& storageName,
    const QList<TransferItem>& stocked = {}, const QString& shopName = {});

} // namespace ravelin::restock
