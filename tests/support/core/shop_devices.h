#pragma once

#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "services/lost_answer_reads.h"
#include "state/provider_container.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace ravelin {
class ShopifyClient;
}

namespace ravelin::test {

// The shop's devices for a state-machine test of a workflow they share: one fake online
// store, one embedded document store (one file, a store instance per device, as two
// installations on one PC keep it), and each device a container of its own over a home
// of its own (preferences, boxes), its own client of the online store and short pauses
// for the reads after a lost answer. The faults a command may bring:
// - a lost answer: the store does the write, then the connection closes unanswered;
// - a refusal: the store answers the write with its user errors, doing nothing;
// - a lag: what the store did shows in its listings only some time later;
// - a refused write: the device's next write to the shared store on a path is refused;
// - a hold: the device waits inside an action, at a call of the online store or the
//   shared store, while another device presses the same button;
// - a kill: the device stops at a request of the online store, before the store does it
//   or after (its answer never comes), and is started again on the same disk. The
//   stopped device is left waiting, never answered, until the devices go, so nothing it
//   would do after the kill ever happens. When they go, the store goes first: the work
//   the devices started (start()) meets it gone and ends before its container does;
//   so does work a test's own kill of a shared store's commit left waiting (endKills).
class ShopDevices {
public:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    struct Options {
        int devices = 2;
        // Boxes every device opens before its container is built.
        QStringList boxes;
        // Extra overrides of every device's container (a test's holders, timers).
        std::vector<state::ProviderOverride> extra;
        // Run on each container once built (at the start and at every restart): the
        // settings the workflow needs, the holders it keeps alive.
        std::function<void(state::ProviderContainer&)> prepare;
        // Run on a container before it is stopped: waits for the disk writes it has
        // queued (a cart's draft), which a program killed a moment later would have
        // made too.
        std::function<void(state::ProviderContainer&)> flush;
        // Wraps the document store of each start of a device (its id given), so that a
        // test can bring faults to the store's writes; none: the store as it is.
        std::function<std::shared_ptr<platform::DocumentStore>(std::shared_ptr<platform::DocumentStore>, const QString& deviceId)>
            wrapStore;
        // Run as the devices go, once the online store has gone: ends the waits the
        // test's own kills left (a commit a test::CommitFaultStore never answered, stop()),
        // so that the work waiting on them, started through start(), ends as the rest
        // does, before its container goes, and lets go of the store's connections.
        std::function<void()> endKills;
        LostAnswerPauses pauses{{std::chrono::milliseconds(40), std::chrono::milliseconds(80), std::chrono::milliseconds(160)}};
        // Within a lag and the pauses after it, a write the store did is always found.
        int lagMs = 120;
    };

    explicit ShopDevices(Options options);
    ~ShopDevices();
    ShopDevices(const ShopDevices&) = delete;
    ShopDevices& operator=(const ShopDevices&) = delete;

    fakes::FakeShopifyStore& shop() { return *shop_; }
    platform::LocalDocumentStore& documents() { return *documents_; }
    int count() const { return int(devices_.size()); }
    state::ProviderContainer& device(int index);
    QDateTime now() const { return *now_; }
    // Every device's clock moves on (a claim grows old).
    void advance(std::chrono::seconds by) { *now_ = now_->addSecs(by.count()); }
    QString collection(const QString& name) const { return "stores/" + kStoreId + "/" + name; }

    // The next write naming the operation (its operation name or root field) is done by
    // the store and its answer lost; or refused with the message; or shown late.
    void loseAnswer(const QString& operation);
    void refuse(const QString& operation, const QString& message);
    void lag(bool on);
    // The device's next commit to the shared store touching a path that contains the
    // fragment fails, as a full disk or a dropped connection would fail it.
    void refuseStoreWrite(int index, const QString& fragment);

    // The device stops at the next request naming the operation: before the store does
    // it, or after. Then call work (the command that sends it); the device counts as
    // killed once the store has heard it.
    void killAt(const QString& operation, bool afterTheStoreDidIt);
    // Whether the store has heard the operation a kill waits for (the device is dead).
    bool killed() const;
    // Holds a device inside an action while another device runs commands: the next
    // request naming the operation is done by the online store and its answer held back;
    // or the device's next commit to the shared store touching a path that contains the
    // fragment waits before the store sees it. holding() tells when the held call has
    // been reached; release() lets it go on (clearFaults() and the devices' end do too).
    void holdAt(const QString& operation);
    void holdStoreWrite(int index, const QString& fragment);
    bool holding() const;
    void release();

    // Starts the device again on its disk, as its program would at the next start;
    // the stopped container is kept, waiting, until the devices go.
    state::ProviderContainer& restart(int index);
    // Starts work that nobody awaits, as a screen starts it (a coroutine begun on a
    // device's container); gives whether it has ended. The devices keep it until it ends:
    // one a kill left waiting, or a failed command left under way, ends once the store has
    // gone, before any container goes.
    std::shared_ptr<const bool> start(QCoro::Task<> work);
    // Every fault still waiting is dropped (a kill not reached, a lag).
    void clearFaults();
    // Starts the work, on the first device, with a kill waiting at the operation; waits until the
    // kill strikes (a failure when the work ends before it); then starts that device
    // again with no fault left.
    void killDuring(const QString& operation, bool afterTheStoreDidIt, QCoro::Task<> work);

private:
    struct Device;
    std::unique_ptr<state::ProviderContainer> build(Device& device);

    Options options_;
    // In memory where the system has a folder of it (devicesFolderTemplate).
    QTemporaryDir dir_;
    // Every container's clock reads it: a device's work may read its clock once the
    // devices have gone (a road that ends when its program has closed).
    std::shared_ptr<QDateTime> now_ = std::make_shared<QDateTime>(QDate(2025, 6, 2), QTime(10, 0));
    std::unique_ptr<fakes::FakeShopifyStore> shop_;
    std::shared_ptr<platform::LocalDocumentStore> documents_;
    std::vector<std::unique_ptr<Device>> devices_;
    QString killOperation_;
    qsizetype killHeardBefore_ = -1;
    QString holdOperation_;
    qsizetype holdHeardBefore_ = -1;
    // Whether each piece of work start() began has ended.
    std::vector<std::shared_ptr<bool>> work_;
};

} // namespace ravelin::test
