#pragma once

#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "state/provider.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bench {

// A device signed in to the store for the benches' screens: its preferences, an
// in-memory secret store, the embedded document store, the sign-in and the boxes in the
// home folder, and no online store. A bench that watches the store's traffic gives its own
// store in place of the embedded one.
std::vector<ravelin::state::ProviderOverride> signedInDevice(const QTemporaryDir& home, ravelin::platform::BoxStore& boxes,
    const QString& storeId, std::shared_ptr<ravelin::platform::DocumentStore> store = nullptr);

} // namespace bench
