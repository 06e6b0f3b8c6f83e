#pragma once

#include "platform/secure_store.h"

#include <memory>

namespace ravelin::platform {

class FileSecureStore;

// The system's credential store where one answers; where none does (no secret service
// in a headless or minimal session), the owner-only file. A store that answers and
// refuses or fails is never bypassed: its error reaches the caller. The crash log says
// which of the two holds the secrets whenever that changes. Whatever the file holds
// moves into the system's store, and leaves the file, at the first call it answers.
// Calls run one at a time in call order, so a move never crosses a change.
class FallbackSecureStore : public SecureStore {
public:
    FallbackSecureStore(std::shared_ptr<SecureStore> system, std::shared_ptr<FileSecureStore> file);
    ~FallbackSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace ravelin::platform
