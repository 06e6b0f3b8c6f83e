#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace ravelin {

// Bottles of one received product put at one location.
struct ReceivedAllocation {
    QString locationId;
    qint64 qty = 0;

    bool operator==(const ReceivedAllocation&) const = default;
};

// One product an invoice import received, with where its bottles went.
struct ReceivedProduct {
    QList<ReceivedAllocation> allocs;
    QString productName;

    bool operator==(const ReceivedProduct&) const = default;
};

struct ReceiptLocation {
    QString id;
    QString name;

    bool operator==(const ReceiptLocation&) const = default;
};

struct ReceiptLine {
    QString productName;
    qint64 qty = 0;

    bool operator==(const ReceiptLine&) const = default;
};

// One location's share of a receipt: its products in the order received (a product may
// appear more than once) and their bottles.
struct LocationGroup {
    QString locationName;
    QList<ReceiptLine> items;
    qint64 subtotal = 0;

    bool operator==(const LocationGroup&) const = default;
};

// One product's bottles by location id and in all.
struct ReceiptProduct {
    QMap<QString, qint64> byLocation;
    QString productName;
    qint64 total = 0;

    bool operator==(const ReceiptProduct&) const = default;
};

// The stock one committed invoice import received: the locations that received any,
// sorted by name ignoring case, each with its group in the same order; the products
// that received any, in the order received; and the bottles by location and in all.
struct ReceiptSummary {
    QList<LocationGroup> groups;
    QList<ReceiptLocation> locations;
    QList<ReceiptProduct> products;
    QMap<QString, qint64> totalsByLocation;
    qint64 totalQty = 0;

    bool operator==(const ReceiptSummary&) const = default;
};

// The summary of the products received, naming each location once through
// `locationName`. Allocations of 0 or fewer bottles are skipped, and a product left
// with none is left out.
ReceiptSummary summariseReceipt(const QList<ReceivedProduct>& receipts,
    const std::function<QString(const QString& locationId)>& locationName);

} // namespace ravelin
