#pragma once

#include "models/suppliers/alt_supplier_info.h"
#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace ravelin::suppliers {

// The line at the end of a Stock tab row naming the other suppliers of its variant,
// each with its price per bottle (and case price and pack size when it has one); the
// cheapest of them, when it beats this row's price per bottle, in green and bold.
class AltSupplierPrices : public QWidget {
    Q_OBJECT
public:
    // None when there are no alternatives: the row shows no line.
    static AltSupplierPrices* make(
        const SupplierProduct& row, const QList<AltSupplierInfo>& alternatives, QWidget* parent = nullptr);

    // One per alternative, in list order.
    const QList<QLabel*>& offers() const { return offers_; }
    // Whether the alternative at the index is shown as the one that beats this row.
    bool isHighlighted(qsizetype index) const { return highlighted_.value(index); }

private:
    AltSupplierPrices(const SupplierProduct& row, const QList<AltSupplierInfo>& alternatives, QWidget* parent);

    QList<QLabel*> offers_;
    QList<bool> highlighted_;
};

// "Name £9.50/btl (£57.00/cs6)", the bracket only with a pack size.
QString altSupplierText(const AltSupplierInfo& alternative);

} // namespace ravelin::suppliers
