#pragma once

#include "utils/stock/picking_session_patch.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

namespace ravelin::platform {
class ListenerRegistration;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestoreRestockRepository;

// The picking list's share of the restock session: the figures edited on this device
// are written into the session 900 ms after the last edit, and the figures other
// devices wrote there are taken into the transfer state, except for lines edited on
// this device, whose own figures always win.
//
// A save reads the session, patches the entries of the lines edited on this device and
// writes the whole document only while it is as read, reading again when another device wrote in
// between, so two devices saving at once both keep their lines; a missing session
// takes nothing. A save still pending when the sync goes is written then.
class PickingSessionSync : public QObject {
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 900;

    explicit PickingSessionSync(state::ProviderContainer& container, QObject* parent = nullptr);
    ~PickingSessionSync() override;

    // The line's variant was changed on this device: it joins the own edits and a save
    // is scheduled.
    void edited(const QString& variantId);
    bool savePending() const { return timer_.isActive(); }
    // Writes a pending save now instead of after the delay.
    void flush();
    // Lines taken from other devices since the count was last dismissed.
    int remoteChangeCount() const { return remoteChanges_; }
    void dismissRemoteChanges();

signals:
    void remoteChangeCountChanged(int count);

private:
    void take(const std::optional<QVariantMap>& session);
    void saveNow();

    state::ProviderContainer& container_;
    std::shared_ptr<FirestoreRestockRepository> repository_;
    std::unique_ptr<platform::ListenerRegistration> watch_;
    QSet<QString> ownEdits_;
    int remoteChanges_ = 0;
    QTimer timer_;
};

} // namespace ravelin
