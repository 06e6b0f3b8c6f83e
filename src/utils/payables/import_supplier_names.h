#pragma once

#include "models/suppliers/supplier.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The supplier a name from a file stands for: the one of that name ignoring case, else
// the first with that name among its remembered file names, ignoring case.
std::optional<Supplier> resolveImportSupplier(const QString& csvName, const QList<Supplier>& suppliers);
// A supplier the name may stand for, for the user to confirm: the first whose name,
// lower-cased with its punctuation and company words ("ltd", "limited", "plc", "the",
// "and", "co") dropped, equals the name's or holds it, or is held by it.
std::optional<Supplier> nearImportSupplier(const QString& csvName, const QList<Supplier>& suppliers);
// Whether the name is worth remembering for the supplier: it is neither the supplier's
// name nor one of its file names, ignoring case.
bool isNewImportAlias(const Supplier& supplier, const QString& csvName);

} // namespace ravelin
