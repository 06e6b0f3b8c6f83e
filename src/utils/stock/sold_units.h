#pragma once

#include "models/online_store/catalogue.h"
#include "utils/online_store/sold_quantities.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace ravelin {

// Units sold per variant id over a window of days; a variant that sold nothing has no
// entry.
using SoldUnits = QHash<QString, qint64>;

// The tally by variant id, with each catalogue variant that has a SKU raised to its
// SKU's count where that is larger: units sold under another variant id with the same
// SKU (a variant deleted and made again) count for the current one, never twice.
SoldUnits soldUnitsOf(const SoldTally& tally, const Catalogue& catalogue);

// The stored form: a JSON object from variant id to units.
QByteArray soldUnitsJson(const SoldUnits& units);
// Reads the stored form, each number cut to a whole one; none for text that is not an
// object. Undecodable JSON or a value that is not a number throws ravelin::Error.
std::optional<SoldUnits> soldUnitsFromJson(const QByteArray& json);

} // namespace ravelin
