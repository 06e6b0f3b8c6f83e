/*
 * Serves the dashboard's tile order from a box and stores each new one. build reads the box
 * directly and keeps the container, which save needs to reach the box store. save publishes the
 * new order, then leaves the write to a pool whose outcome returns as a text.
 */
#include "providers/sales/dashboard_tile_order_provider.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

#include <QtConcurrent>

namespace ravelin {

namespace {

const QString kTileOrderSource = QStringLiteral("dashboard-prefs");

} // namespace

const state::NotifierProvider<DashboardTileOrderNotifier> dashboardTileOrderProvider(
    QStringLiteral("dashboardTileOrderProvider"));

// One thread makes quick saves reach the box in the order they were made, so the last one wins.
DashboardTileOrderNotifier::DashboardTileOrderNotifier() { writer_.setMaxThreadCount(1); }

DashboardTileOrderNotifier::~DashboardTileOrderNotifier() { writer_.waitForDone(); }

QList<DashboardTile> DashboardTileOrderNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    platform::BoxStore* boxes = ref.read(boxStoreProvider);
    if (!boxes)
        return defaultTileOrder();
    try {
        return tileOrderFrom(boxes->box(kBox).get(kTileOrderKey));
    } catch (const platform::BoxError& e) {
        platform::CrashLog::record(errorMessage(e), QString(), kTileOrderSource);
        return defaultTileOrder();
    }
}

void DashboardTileOrderNotifier::save(QList<DashboardTile> order)
{
    // Taken before order is moved into the state.
    const QStringList names = tileOrderNames(order);
    setState(std::move(order));
    platform::BoxStore* boxes = container_ ? container_->read(boxStoreProvider) : nullptr;
    if (!boxes)
        return;
    // The task owns its names and turns an exception into text; an empty text means success.
    auto write = [box = boxes->box(kBox), names]() mutable {
        try {
            box.put(kTileOrderKey, QVariant(names));
            return QString();
        } catch (...) {
            return errorMessage(std::current_exception());
        }
    };
    // With the notifier as context this runs on its thread, and is dropped once the notifier is
    // gone.
    QtConcurrent::run(&writer_, std::move(write)).then(this, [](const QString& failure) {
        if (!failure.isEmpty())
            platform::CrashLog::record(failure, QString(), kTileOrderSource);
    });
}

} // namespace ravelin
