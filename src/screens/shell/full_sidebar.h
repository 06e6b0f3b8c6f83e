#pragma once

#include "screens/shell/navigation_tree.h"
#include "state/subscription.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::shell {

class NavTile;

// The expanded sidebar: the shop's branding, every link and group of the navigation
// with their badges, the selected staff user with "Switch user", "Sync all data"
// (which ends with a message saying what it synced, or what failed),
// "Settings" at the bottom in bar-tab mode, and "Customise layout", which shows the
// customise view where entries are dragged into the user's own order. It keeps its scroll
// position as it is rebuilt, and an entry picked stays where it was picked.
class FullSidebar : public QWidget {
    Q_OBJECT
public:
    // "Syncing…" shows at least this long, however quick the sync.
    static constexpr qint64 kLeastSyncingMs = 800;
    // The role line of a session the administrator override granted Admin.
    static inline const QString kOverrideRole = QStringLiteral("Admin (override)");

    explicit FullSidebar(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setNavigation(const Navigation& entries, const QString& activePath, bool showCustomise);

    bool isCustomising() const { return reorderMode_; }
    bool isSyncing() const { return syncing_; }
    void setCustomising(bool on);

    // The tile of a link or group by its label, or null.
    NavTile* tile(const QString& label) const;
    bool isGroupExpanded(const QString& label) const;
    void setGroupExpanded(const QString& label, bool expanded);
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void rebuild();
    void buildNormal(QVBoxLayout* list, QVBoxLayout* footer);
    void buildCustomise(QVBoxLayout* list, QVBoxLayout* footer);
    QWidget* brandingHeader();
    QWidget* userChip();
    NavTile* linkTile(const NavLink& link, QWidget* parent);
    void syncAll();
    static QCoro::Task<> runSync(QPointer<FullSidebar> self);
    void open(const QString& path);

    state::ProviderContainer& container_;
    Navigation entries_;
    QString activePath_;
    bool showCustomise_ = false;
    bool reorderMode_ = false;
    bool syncing_ = false;
    // Per group label: whether it was active when last built, and whether it is open.
    QHash<QString, std::pair<bool, bool>> expansion_;
    QScrollArea* scroll_ = nullptr;
    QWidget* footer_ = nullptr;
    // The entry just picked and how far down the visible list it was.
    struct Picked {
        QString path;
        int y = 0;
    };
    std::optional<Picked> picked_;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::shell
