#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::platform {
class BoxStore;
class DocumentStore;
class Preferences;
} // namespace ravelin::platform

namespace ravelin {

// The one-time copy of the suppliers, supplier catalogue rows, parsing templates and
// reorder thresholds that this device kept in its local boxes into the store named
// by its store address. Nothing is copied without a store address; records the store
// already holds are left as they are; "firestore_migrated" is set only once every
// copy has succeeded, so a failed copy is tried again at the next start. The boxes
// are never cleared. A box value that cannot be read as its record fails the run.
class LocalRecordsMigration {
public:
    static inline const QString kMigratedKey = QStringLiteral("firestore_migrated");

    LocalRecordsMigration(platform::BoxStore& boxes, platform::Preferences& preferences,
        std::shared_ptr<platform::DocumentStore> store)
        : boxes_(boxes), preferences_(preferences), store_(std::move(store))
    {
    }

    QCoro::Task<> runIfNeeded();

private:
    platform::BoxStore& boxes_;
    platform::Preferences& preferences_;
    std::shared_ptr<platform::DocumentStore> store_;
};

} // namespace ravelin
