#include "utils/stock/stock_take_report.h"

#include "utils/export_service/document_formats.h"
#include "utils/export_service/safe_file_name.h"

#include <algorithm>
#include <cstdlib>

namespace ravelin {

namespace {

qint64 differenceOf(const StockTakeItem& item) { return item.countedQty ? *item.countedQty - item.expectedQty : 0; }

} // namespace

bool sortItems(const StockTakeItem& a, const StockTakeItem& b, bool scanOrder)
{
    if (scanOrder) {
        if (!a.countedAt || !b.countedAt)
            return !a.countedAt && b.countedAt;
        return *a.countedAt < *b.countedAt;
    }
    return std::llabs(differenceOf(a)) > std::llabs(differenceOf(b));
}

StockTakeReportGroups StockTakeReportGroups::of(const StockTakeItems& items, bool scanOrder)
{
    StockTakeReportGroups groups;
    for (const StockTakeItemRecord& record : items.records()) {
        const StockTakeItem& item = *record;
        if (item.correctionApplied)
            groups.applied.append(&item);
        else if (item.status == StockTakeItemStatus::counted && item.hasDiscrepancy())
            groups.remaining.append(&item);
        if (item.status == StockTakeItemStatus::pending)
            ++groups.notCounted;
    }
    const auto before = [scanOrder](const StockTakeItem* a, const StockTakeItem* b) { return sortItems(*a, *b, scanOrder); };
    std::sort(groups.applied.begin(), groups.applied.end(), before);
    std::sort(groups.remaining.begin(), groups.remaining.end(), before);
    return groups;
}

QString stockTakeKindText(const StockTakeSession& session)
{
    switch (session.type) {
    case StockTakeType::full:
        return QStringLiteral("Full Count");
    case StockTakeType::partial:
        return QStringLiteral("Partial Count \u2014 ") + session.filter.summary();
    case StockTakeType::cycleCount:
        return QStringLiteral("Cycle Count");
    case StockTakeType::spotCheck:
        return QStringLiteral("Spot Check");
    }
    return {};
}

QString stockTakeReportFileName(const StockTakeSession& session)
{
    QString location = session.locationName;
    for (QChar& c : location) {
        if (c.isSpace())
            c = u'_';
    }
    return safeFileName(QStringLiteral("stock_take_") + location + u'_' + isoDay(session.startedAt.toLocalTime().date())
        + QStringLiteral(".pdf"));
}

} // namespace ravelin
