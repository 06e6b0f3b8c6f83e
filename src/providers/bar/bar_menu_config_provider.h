#pragma once

#include "models/bar/bar_menu_config.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/turn_queue.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class FirestoreBarMenuConfigRepository;

// The bar menus' structure as this device holds it, and how far its load got.
struct BarMenuConfigState {
    enum class Load { loading, loaded, failed };

    BarMenuConfig config = BarMenuConfig::defaults();
    Load load = Load::loading;
    // Why the load failed; the built-in menus are held meanwhile.
    QString problem;

    bool operator==(const BarMenuConfigState&) const = default;
};

// The bar menus' structure, shared by every device through one stored document: the
// built-in menus at once, then the stored ones, read once per build while the store
// id is set. A change is refused until the stored menus have loaded (or are known
// absent); then it shows at once and is applied to the document as it is now, read
// again just before writing, under the condition that nobody wrote it since (read
// again and applied again if somebody did), so two devices' changes never erase each
// other. Changes of this device take turns.
class BarMenuConfigNotifier : public state::Notifier<BarMenuConfigState> {
    Q_OBJECT
public:
    BarMenuConfigState build(state::Ref& ref) override;

    // Adds a section (heading and group heading trimmed; a blank group heading is
    // none) to the menu; nothing for a blank heading.
    QCoro::Task<> addSection(QString menuId, std::optional<QString> groupHeading, QString heading);
    // Assigns the type to the menu's section of that heading, or, with no section
    // given, to none.
    QCoro::Task<> assignType(QString type, std::optional<QString> heading, std::optional<QString> menuId);
    // Adds the section and assigns the type to it; when the menu already has a
    // section of that heading in another case, the type goes to that one.
    QCoro::Task<> addSectionAndAssign(
        QString menuId, std::optional<QString> groupHeading, QString heading, QString type);

private:
    using Change = std::function<BarMenuConfig(const BarMenuConfig&)>;

    void didBuild(state::Ref& ref) override;
    void startLoad();
    // Refused (ravelin::Error) before the stored menus are known; a failed save puts
    // back the menus as stored and fails with "Could not save the menu settings: ".
    QCoro::Task<> change(Change apply);
    // The menus as stored, with the changes still on their way applied.
    void showWithPending();
    static QCoro::Task<> load(QPointer<BarMenuConfigNotifier> self, int generation,
        std::shared_ptr<FirestoreBarMenuConfigRepository> repository);

    QString storeId_;
    std::shared_ptr<FirestoreBarMenuConfigRepository> repository_;
    int generation_ = 0;
    // The menus as last read or written, to put back after a failed change.
    BarMenuConfig stored_ = BarMenuConfig::defaults();
    struct Pending {
        int id = 0;
        Change apply;
    };
    QList<Pending> pending_;
    int lastChange_ = 0;
    TurnQueue turns_;
};

extern const state::NotifierProvider<BarMenuConfigNotifier> barMenuConfigProvider;

} // namespace ravelin
