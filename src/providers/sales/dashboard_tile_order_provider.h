#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "utils/sales/dashboard_figures.h"

#include <QThreadPool>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The order of the dashboard's tiles on this device, kept in the box "dashboard_prefs"
// under "tile_order" (the tiles' names); a stored value that does not read gives the
// default order, and nothing is written back on reading. A save changes the state at
// once; the box write is not waited for, and a failed one is logged.
class DashboardTileOrderNotifier : public state::Notifier<QList<DashboardTile>> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("dashboard_prefs");
    static inline const QString kTileOrderKey = QStringLiteral("tile_order");

    DashboardTileOrderNotifier();
    ~DashboardTileOrderNotifier() override;

    QList<DashboardTile> build(state::Ref& ref) override;
    void save(QList<DashboardTile> order);
    // Blocks until every write started so far is done (tests, shutting down).
    void waitForWrites() { writer_.waitForDone(); }

private:
    state::ProviderContainer* container_ = nullptr;
    // Writes run one after another, off the UI thread.
    QThreadPool writer_;
};
extern const state::NotifierProvider<DashboardTileOrderNotifier> dashboardTileOrderProvider;

} // namespace ravelin
