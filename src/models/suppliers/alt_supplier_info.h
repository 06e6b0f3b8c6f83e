#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

struct SupplierProduct;

// Another supplier's offer for a shop variant, shown beside a row or an order line.
struct AltSupplierInfo {
    QString supplierName; // the supplier's name, or its id when it is not listed
    double casePrice = 0; // pounds
    double bottlePrice = 0; // pounds
    std::optional<qint64> packSize;

    bool operator==(const AltSupplierInfo&) const = default;
};

// For the supplier shown, each variant id that another supplier's row is mapped to,
// with one offer per such row in catalogue order. Names come from the suppliers'
// names by id.
QHash<QString, QList<AltSupplierInfo>> altSuppliersByVariant(const QList<SupplierProduct>& rows,
    const QString& shownSupplierId, const QHash<QString, QString>& supplierNames);

} // namespace ravelin
