#include "synthetic_due_diligence.h"

#include "utils/suppliers/supplier_compliance.h"

using ravelin::CheckOutcome;
using ravelin::DueDiligenceCheck;
using ravelin::kCheckTypes;
using ravelin::Supplier;

namespace bench {

QList<Supplier> syntheticSuppliers(int count)
{
    QList<Supplier> suppliers;
    suppliers.reserve(count);
    for (int i = 0; i < count; ++i) {
        Supplier supplier;
        supplier.id = QStringLiteral("supplier-%1").arg(i, 5, 10, QLatin1Char('0'));
        supplier.name = QStringLiteral("Supplier %1 Wines").arg((i * 7919) % count);
        if (i % 10 != 0)
            supplier.awrsUrn = QStringLiteral("XKAW00000%1").arg(100000 + i);
        if (i % 3 != 0)
            supplier.vatNumber = QStringLiteral("GB%1").arg(100000000 + i);
        if (i % 2 == 0)
            supplier.companyRegNumber = QStringLiteral("%1").arg(10000000 + i);
        supplier.isService = i % 50 == 49;
        suppliers << supplier;
    }
    return suppliers;
}

QList<DueDiligenceCheck> syntheticChecks(const QList<Supplier>& suppliers, int perSupplier, const QDateTime& now)
{
    QList<DueDiligenceCheck> checks;
    checks.reserve(suppliers.size() * perSupplier);
    for (int round = 0; round < perSupplier; ++round) {
        for (qsizetype i = 0; i < suppliers.size(); ++i) {
            DueDiligenceCheck check;
            check.supplierId = suppliers[i].id;
            check.supplierName = suppliers[i].name;
            check.type = kCheckTypes[std::size_t((round + i) % 3)];
            check.outcome = (i + round) % 97 == 0 ? CheckOutcome::notApproved
                : (i + round) % 41 == 0          ? CheckOutcome::error
                                                 : CheckOutcome::approved;
            check.checkedAt = now.addSecs(-qint64(round) * 24 * 3600 * 24 - i * 37);
            check.id = check.supplierId + QString::number(round);
            if (i % 13 == 0)
                check.hmrcName = QStringLiteral("Other Trading Ltd");
            checks << check;
        }
    }
    return checks;
}

} // namespace bench
