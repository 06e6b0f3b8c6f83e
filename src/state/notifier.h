#pragma once

#include "platform/error.h"
#include "state/async_value.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <exception>
#include <memory>
#include <utility>

namespace ravelin::state {

class Ref;

// Non-template base so that screens can connect to changed() of any notifier.
class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
    // Around an edit of the state where it lies: the container lets its copy go before
    // and takes the edited state after.
    void editing();
    void edited();
};

// Holds one immutable state value, replaced whole. build() gives the state when the
// notifier is created and again whenever a provider it watched there changes; the
// notifier object itself lives until its provider is disposed (invalidation runs
// build() again on the same object).
template <typename S>
class Notifier : public NotifierBase {
public:
    using State = S;

    const S& state() const { return state_; }

    virtual S build(Ref& ref) = 0;

protected:
    void setState(S next)
    {
        if constexpr (std::equality_comparable<S>) {
            if (hasState_ && next == state_)
                return;
        }
        state_ = std::move(next);
        hasState_ = true;
        emit changed();
    }

    // Edits the state where it lies: the container lets its copy go first, so a value
    // nothing else holds is changed without a copy (one still held elsewhere is copied,
    // as on any change). An edit always counts as a change, and listeners are told it
    // with no previous value, the one before being gone. `edit` must not read this
    // notifier's provider.
    template <typename F>
    void editState(F&& edit)
    {
        emit editing();
        try {
            std::forward<F>(edit)(state_);
        } catch (...) {
            hasState_ = true;
            emit edited();
            throw;
        }
        hasState_ = true;
        emit edited();
    }

    // Runs after build()'s state was adopted, still while dependencies are recorded:
    // the place to start work that may set the state at once.
    virtual void didBuild(Ref&) {}

private:
    template <typename N>
    friend class NotifierElement;

    void adoptBuiltState(S s)
    {
        state_ = std::move(s);
        hasState_ = true;
    }

    S state_{};
    bool hasState_ = false;
};

// A notifier whose state is loaded asynchronously. load() runs on creation and on
// every rebuild; while it runs the state is loading with the previous data kept. A
// result that arrives after a newer load started is dropped.
template <typename T>
class AsyncNotifier : public Notifier<AsyncValue<T>> {
public:
    AsyncValue<T> build(Ref&) final { return this->state().reloading(); }

protected:
    virtual QCoro::Task<T> load(Ref& ref) = 0;

    void setData(T value) { this->setState(AsyncValue<T>::data(std::move(value))); }
    void setError(QString message) { this->setState(this->state().withError(std::move(message))); }
    void setLoading() { this->setState(this->state().reloading()); }
    // Edits the data where it lies (see editState) and makes it the current data; with
    // none held, `edit` is given an empty value.
    template <typename F>
    void editData(F&& edit)
    {
        this->editState([&](AsyncValue<T>& state) {
            T value = std::move(state).takeValueOr(T{});
            std::forward<F>(edit)(value);
            state = AsyncValue<T>::data(std::move(value));
        });
    }
    // Bumps the load generation, so a load still running cannot overwrite what follows.
    void supersedeLoad() { ++generation_; }
    // The generation of the load last started; a load that finds it moved on was
    // superseded and its result will be dropped.
    int loadGeneration() const { return generation_; }

private:
    void didBuild(Ref& ref) final
    {
        const int generation = ++generation_;
        run(QPointer<AsyncNotifier>(this), generation, load(ref));
    }

    static QCoro::Task<> run(QPointer<AsyncNotifier> self, int generation, QCoro::Task<T> task)
    {
        std::optional<T> value;
        QString message;
        try {
            value = co_await std::move(task);
        } catch (...) {
            message = errorMessage(std::current_exception());
        }
        if (!self || self->generation_ != generation)
            co_return;
        if (value)
            self->setState(AsyncValue<T>::data(std::move(*value)));
        else
            self->setState(self->state().withError(message));
    }

    int generation_ = 0;
};

} // namespace ravelin::state
