#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The user's order of the side navigation on this device: the top-level keys (a
// link's path or a group's label) and, per group label, the child paths. Empty lists
// mean the default order.
struct NavOrderPrefs {
    QStringList topOrder;
    QHash<QString, QStringList> groupOrders;

    bool operator==(const NavOrderPrefs&) const = default;
};

// Kept in the box "nav_prefs": "nav_order" and "nav_group_" followed by a group's
// label. A save changes the state at once; the box write is not waited for and a
// failed one is logged, so the old order returns at the next start.
class NavOrderNotifier : public state::Notifier<NavOrderPrefs> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("nav_prefs");
    static inline const QString kTopOrderKey = QStringLiteral("nav_order");
    static inline const QString kGroupPrefix = QStringLiteral("nav_group_");

    NavOrderNotifier();
    ~NavOrderNotifier() override;

    NavOrderPrefs build(state::Ref& ref) override;

    void saveTopOrder(const QStringList& keys);
    void saveGroupOrder(const QString& groupLabel, const QStringList& paths);

private:
    void store(const QString& key, const QStringList& values);

    state::ProviderContainer* container_ = nullptr;
    // Writes run one after another, off the UI thread.
    QThreadPool writer_;
};

extern const state::NotifierProvider<NavOrderNotifier> navOrderProvider;

} // namespace ravelin
