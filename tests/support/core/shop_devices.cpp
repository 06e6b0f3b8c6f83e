#include "support/core/shop_devices.h"

#include "platform/auth/embedded_auth_service.h"
#include "platform/detached_task.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "services/online_store/shopify_client.h"
#include "support/gate_store.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace ravelin::test {

namespace {
using Fault = fakes::FakeShopifyStore::Fault;
// Long enough that a stopped device, whose answer never comes, never gives up waiting
// while a test runs.
constexpr int kClientTimeoutMs = 120'000;
// How long the work left under way may take to end once the store has gone.
constexpr int kWorkEndsMs = 30'000;

// The devices' files go in memory where the system has a folder of it: the kills are
// the harness's own, so nothing a test checks rests on a disk's flush, and waiting for
// the flushes of every box and store write made most of a state machine's time (more
// still while the disk is busy with other work).
QString devicesFolderTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QStringLiteral("/ravelin-devices-XXXXXX");
}

QCoro::Task<> endedOnceDone(QCoro::Task<> work, std::shared_ptr<bool> ended)
{
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    *ended = true;
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace

// One device: its home and the containers it ran, the last the live one. Every box
// store a container used stays, since a stopped container still holds it.
struct ShopDevices::Device {
    QString id;
    QString home;
    std::vector<std::unique_ptr<platform::BoxStore>> boxes;
    std::vector<std::unique_ptr<state::ProviderContainer>> stopped;
    std::unique_ptr<state::ProviderContainer> live;
    // The live container's store instance, and the gate beneath it.
    std::shared_ptr<RefusingStore> store;
    std::shared_ptr<GateStore> gate;
    // Every gate a start of the device had: a held commit of a stopped container goes
    // on when the devices go.
    std::vector<std::shared_ptr<GateStore>> gates;
};

ShopDevices::ShopDevices(Options options) : options_(std::move(options)), dir_(devicesFolderTemplate())
{
    shop_ = std::make_unique<fakes::FakeShopifyStore>();
    shop_->data().shop.domain = QStringLiteral("kestrel.myshopify.com");
    documents_ = std::make_shared<platform::LocalDocumentStore>(dir_.filePath(QStringLiteral("store.sqlite")));
    for (int i = 0; i < options_.devices; ++i) {
        auto device = std::make_unique<Device>();
        device->id = QStringLiteral("till-%1").arg(i + 1);
        device->home = dir_.filePath(device->id);
        device->live = build(*device);
        devices_.push_back(std::move(device));
    }
}

ShopDevices::~ShopDevices()
{
    // The store goes first, and every connection with it: work a kill left waiting for an
    // answer, or a failed command left under way, ends on the closed connection while the
    // container it runs on, stopped or live, is still there. Held commits go on, and the
    // test's own kills of the shared store's commits end.
    shop_.reset();
    for (auto& device : devices_) {
        for (const auto& gate : device->gates)
            gate->release();
    }
    if (options_.endKills)
        options_.endKills();
    if (!processUntil([this] { return std::all_of(work_.cbegin(), work_.cend(), [](const auto& ended) { return *ended; }); },
            kWorkEndsMs))
        ADD_FAILURE() << "Work started on the devices was still under way " << kWorkEndsMs << " ms after the online store had gone.";
    for (auto& device : devices_)
        device->live.reset();
}

std::unique_ptr<state::ProviderContainer> ShopDevices::build(Device& device)
{
    auto boxes = std::make_unique<platform::BoxStore>();
    boxes->init(device.home);
    for (const QString& box : options_.boxes)
        await(boxes->open(box));
    await(boxes->open(OperationJournal::kBox));
    ShopifyTransport transport;
    transport.baseUrl = shop_->baseUrl();
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    transport.idleTimeoutMs = kClientTimeoutMs;
    transport.totalTimeoutMs = kClientTimeoutMs;
    auto client = std::make_shared<ShopifyClient>(shop_->domain(), shop_->accessToken(), ShopifyClient::kApiVersion, transport);
    // Each start of a device is a store instance of its own over the one file.
    std::shared_ptr<platform::DocumentStore> file =
        std::make_shared<platform::LocalDocumentStore>(dir_.filePath(QStringLiteral("store.sqlite")));
    if (options_.wrapStore)
        file = options_.wrapStore(std::move(file), device.id);
    auto gate = std::make_shared<GateStore>(std::move(file));
    device.gate = gate;
    device.gates.push_back(gate);
    auto store = std::make_shared<RefusingStore>(gate);
    device.store = store;
    std::vector<state::ProviderOverride> overrides{
        state::overrideWithValue(preferencesProvider,
            std::make_shared<platform::Preferences>(device.home + QStringLiteral("/prefs.ini"))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
        state::overrideWithValue(boxStoreProvider, boxes.get()),
        state::overrideWithValue(storeIdProvider, kStoreId),
        state::overrideWithValue(deviceIdProvider, device.id),
        state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [now = now_] { return *now; }),
        state::overrideWithValue(shopifyClientProvider, client),
        state::overrideWithValue(lostAnswerPausesProvider, options_.pauses),
        // Nobody signs in: the store id is given.
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(dir_.filePath(QStringLiteral("store.sqlite")), device.id)),
    };
    for (const state::ProviderOverride& extra : options_.extra)
        overrides.push_back(extra);
    device.boxes.push_back(std::move(boxes));
    auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    if (options_.prepare)
        options_.prepare(*container);
    return container;
}

state::ProviderContainer& ShopDevices::device(int index) { return *devices_.at(std::size_t(index))->live; }

void ShopDevices::loseAnswer(const QString& operation) { shop_->hangUpAfter(operation); }

void ShopDevices::refuse(const QString& operation, const QString& message)
{
    shop_->inject({.kind = Fault::Kind::UserErrors, .match = operation, .messages = {message}});
}

void ShopDevices::refuseStoreWrite(int index, const QString& fragment) { devices_.at(std::size_t(index))->store->refuse(fragment); }

void ShopDevices::lag(bool on) { shop_->data().listingLagMs = on ? options_.lagMs : 0; }

void ShopDevices::killAt(const QString& operation, bool afterTheStoreDidIt)
{
    if (afterTheStoreDidIt)
        shop_->answerLate(operation, kClientTimeoutMs * 10);
    else
        shop_->inject({.kind = Fault::Kind::Silent, .match = operation});
    killOperation_ = operation;
    killHeardBefore_ = shop_->operations().count(operation);
}

bool ShopDevices::killed() const
{
    return !killOperation_.isEmpty() && shop_->operations().count(killOperation_) > killHeardBefore_;
}

void ShopDevices::holdAt(const QString& operation)
{
    shop_->holdAnswer(operation);
    holdOperation_ = operation;
    holdHeardBefore_ = shop_->operations().count(operation);
}

void ShopDevices::holdStoreWrite(int index, const QString& fragment) { devices_.at(std::size_t(index))->gate->holdNext(fragment); }

bool ShopDevices::holding() const
{
    if (!holdOperation_.isEmpty() && shop_->operations().count(holdOperation_) > holdHeardBefore_)
        return true;
    return std::any_of(devices_.cbegin(), devices_.cend(), [](const auto& device) { return device->gate->holding(); });
}

void ShopDevices::release()
{
    shop_->openHeldAnswers();
    holdOperation_.clear();
    for (const auto& device : devices_)
        device->gate->release();
}

state::ProviderContainer& ShopDevices::restart(int index)
{
    Device& device = *devices_.at(std::size_t(index));
    if (options_.flush)
        options_.flush(*device.live);
    device.stopped.push_back(std::move(device.live));
    killOperation_.clear();
    device.live = build(device);
    return *device.live;
}

std::shared_ptr<const bool> ShopDevices::start(QCoro::Task<> work)
{
    std::erase_if(work_, [](const auto& ended) { return *ended; });
    auto ended = std::make_shared<bool>(false);
    work_.push_back(ended);
    platform::startDetached(endedOnceDone(std::move(work), ended), QStringLiteral("shop devices"));
    return ended;
}

void ShopDevices::clearFaults()
{
    shop_->clearFaults();
    release();
    killOperation_.clear();
    lag(false);
    for (const auto& device : devices_)
        device->store->clearRules();
}

void ShopDevices::killDuring(const QString& operation, bool afterTheStoreDidIt, QCoro::Task<> work)
{
    killAt(operation, afterTheStoreDidIt);
    const std::shared_ptr<const bool> done = start(std::move(work));
    if (!processUntil([&] { return *done || killed(); }, 20'000))
        ADD_FAILURE() << "Neither the work ended nor the kill at " << operation.toStdString() << " struck";
    else if (!killed())
        ADD_FAILURE() << "The work ended before " << operation.toStdString();
    clearFaults();
    restart(0);
}

} // namespace ravelin::test
