#pragma once

#include "state/provider.h"

#include <QSet>
#include <QString>

namespace ravelin {

// The order ids of the sales alerts that users dismissed on any till, live. While the
// store id is empty it delivers nothing and stays loading.
extern const state::StreamProvider<QSet<QString>> dismissedAlertsStreamProvider;

} // namespace ravelin
