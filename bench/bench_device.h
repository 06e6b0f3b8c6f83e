#pragma once

#include "platform/box_store.h"
#include "state/provider.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace bench {

// A device signed in to the store for the benches' screens: its preferences, an
// in-memory secret store, the embedded document store, the sign-in and the boxes in the
// home folder, and no online store.
std::vector<ravelin::state::ProviderOverride> signedInDevice(
    const QTemporaryDir& home, ravelin::platform::BoxStore& boxes, const QString& storeId);

} // namespace bench
