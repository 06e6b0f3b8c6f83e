#pragma once

#include "state/provider.h"

#include <QHash>
#include <QString>

#include <memory>

namespace ravelin {

// Variant id → the number of active supplier catalogue rows mapped to it, made in one pass
// over the rows on the thread pool each time the active catalogue changes; held by
// pointer, so that a new table is told without comparing it with the last.
extern const state::FutureProvider<std::shared_ptr<const QHash<QString, int>>> supplierOfferCountsProvider;

} // namespace ravelin
