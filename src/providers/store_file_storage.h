#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::platform {
class FileStorage;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The file storage with the store its files go under.
struct StoreFileStorage {
    std::shared_ptr<platform::FileStorage> storage;
    QString storeId;
};

// The file storage of the store the signed-in account belongs to (else this device's
// store), for a storage service to be made on. Throws ravelin::Error with noStorage when
// no file storage is set up, and the repositories' error without a store.
QCoro::Task<StoreFileStorage> resolveStoreFileStorage(state::ProviderContainer& container, QString noStorage);

} // namespace ravelin
