#pragma once

#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"

#include <QDateTime>
#include <QList>

namespace bench {

// `count` suppliers ("supplier-00000" on) named out of order, nine in ten with an AWRS
// reference, two in three with a VAT number, every other one with a company number, one
// in fifty a service supplier. The same count gives the same suppliers.
QList<ravelin::Supplier> syntheticSuppliers(int count);

// `perSupplier` checks of each supplier spread over the three registers and about two
// years before `now`, a few not approved or failed and some with another trading name,
// newest first as the due-diligence state keeps them.
QList<ravelin::DueDiligenceCheck> syntheticChecks(
    const QList<ravelin::Supplier>& suppliers, int perSupplier, const QDateTime& now);

} // namespace bench
