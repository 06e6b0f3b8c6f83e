/*
 * Reloads the list of sessions each time its page is shown, and whenever the held session changes
 * in id or status. An event filter on the page covers the first case and a follower of the active
 * session the second; both end in reload().
 */
#include "screens/stock_take/session_list_refresh.h"

#include "platform/detached_task.h"
#include "providers/stock/stock_take_active_provider.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "state/provider_container.h"
#include "widgets/provider_follow.h"

#include <QEvent>
#include <QWidget>

#include <memory>
#include <optional>

namespace ravelin::stock_take {

namespace {

// What of the held session a list shows: its id and status.
struct Seen {
    QString id;
    StockTakeStatus status = StockTakeStatus::inProgress;
    bool operator==(const Seen&) const = default;
};

void reload(state::ProviderContainer& container)
{
    // The container is passed as an argument and not captured: a coroutine keeps its parameters in
    // its frame, while the captures would vanish with the temporary lambda.
    platform::startDetached(
        [](state::ProviderContainer& c) -> QCoro::Task<> { co_await c.notifier(stockTakeSessionsProvider).reload(); }(container),
        QStringLiteral("stock-take-sessions"));
}

class ShownWatch : public QObject {
public:
    ShownWatch(QWidget* page, state::ProviderContainer& container) : QObject(page), container_(container)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            reload(container_);
        // The event is only observed, so the page still receives it.
        return false;
    }

private:
    state::ProviderContainer& container_;
};

} // namespace

void refreshSessionsWhileShown(QWidget* page, state::ProviderContainer& container)
{
    new ShownWatch(page, container);
    // Shared so that the last seen value outlives this function inside the follower.
    auto seen = std::make_shared<std::optional<Seen>>();
    const auto current = [&container]() -> std::optional<Seen> {
        const StockTakeActiveState* held = container.notifier(stockTakeActiveProvider).held();
        return held ? std::optional<Seen>(Seen{held->session.id, held->session.status}) : std::nullopt;
    };
    *seen = current();
    ui::follow(
        page, container, stockTakeActiveProvider,
        [&container, seen, current](const auto& state) {
            if (state.isLoading())
                return;
            const std::optional<Seen> now = current();
            // A new count in the same session leaves id and status alike, so it causes no reload.
            if (now == *seen)
                return;
            *seen = now;
            reload(container);
        },
        ui::Now::No);
}

} // namespace ravelin::stock_take
