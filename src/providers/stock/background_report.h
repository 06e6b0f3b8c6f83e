#pragma once

#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "state/async_value.h"
#include "state/notifier.h"

#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ravelin {

// What a report's build found on the UI thread: the value to show at once, the work that
// makes the report on the thread pool (everything it uses taken by value), or neither
// (loading, the data held kept, until a newer change).
template <typename T>
struct BackgroundReportPlan {
    std::optional<state::AsyncValue<T>> now;
    std::function<T()> work;

    static BackgroundReportPlan shown(state::AsyncValue<T> value) { return {std::move(value), {}}; }
    static BackgroundReportPlan built(std::function<T()> work) { return {std::nullopt, std::move(work)}; }
    static BackgroundReportPlan waiting() { return {}; }
};

// A report worked out on a thread pool of its own, so that a large catalogue never holds
// the window. Not on the global pool: the raster engine hands parts of a paint to that
// pool and waits for them, so a report filling it would hold every repaint until it is
// done. While it is built the report is loading with the previous report's data kept;
// a build overtaken by a newer change is dropped, so a stale report never replaces a
// newer one; a build that throws shows its message as the error.
template <typename T>
class BackgroundReportNotifier : public state::Notifier<state::AsyncValue<T>> {
public:
    using Value = state::AsyncValue<T>;
    using Planner = std::function<BackgroundReportPlan<T>(state::Ref&)>;

    // The report a newer one replaces is let go through the releaser.
    BackgroundReportNotifier(QString name, Planner planner, std::shared_ptr<platform::ValueReleaser> releaser)
        : name_(std::move(name)), planner_(std::move(planner)), releaser_(std::move(releaser))
    {
    }

    Value build(state::Ref& ref) override
    {
        ++generation_;
        BackgroundReportPlan<T> plan = planner_(ref);
        pending_ = std::move(plan.work);
        return plan.now ? std::move(*plan.now) : this->state().reloading();
    }

protected:
    void didBuild(state::Ref&) override
    {
        if (pending_)
            platform::startDetached(
                buildInBackground(QPointer<BackgroundReportNotifier>(this), &pool_, generation_, std::move(pending_)), name_);
        pending_ = nullptr;
    }

private:
    static QCoro::Task<> buildInBackground(
        QPointer<BackgroundReportNotifier> self, QThreadPool* pool, int generation, std::function<T()> work)
    {
        std::optional<T> report;
        QString problem;
        try {
            report = co_await platform::runInBackground(pool, std::move(work));
        } catch (...) {
            problem = errorMessage(std::current_exception());
        }
        if (!self || self->generation_ != generation)
            co_return;
        // The report replaced is let go off the window, not in its turn.
        Value replaced = self->state();
        self->setState(report ? Value::data(std::move(*report)) : Value::error(problem));
        self->releaser_->release(std::move(replaced));
    }

    QString name_;
    Planner planner_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    std::function<T()> pending_;
    int generation_ = 0;
    // Last, so that it is destroyed first: it waits for a build still running.
    QThreadPool pool_;
};

} // namespace ravelin
