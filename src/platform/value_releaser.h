#pragma once

#include <QtGlobal>

#include <memory>
#include <thread>
#include <utility>

namespace ravelin::platform {

// Lets large values go on a thread of its own, so that freeing one never holds up the
// caller's thread (the window) nor takes a thread of the pool from work someone waits
// for. The thread runs a little below normal priority: while every core is busy it gives
// way to the window and the pool but still gets its share, so nothing it holds waits for
// an idle core. At most `capacity` values wait at once; one handed over past that is
// freed by the caller itself, so a burst never piles up memory. Destroying the releaser
// frees everything still waiting before it returns (or, when that happens on its own
// thread, before that thread ends).
//
// What a value holds must be safe to free on another thread.
class ValueReleaser {
public:
    static constexpr qsizetype defaultCapacity = 64;

    explicit ValueReleaser(qsizetype capacity = defaultCapacity);
    ~ValueReleaser();
    ValueReleaser(const ValueReleaser&) = delete;
    ValueReleaser& operator=(const ValueReleaser&) = delete;

    template <typename T>
    void release(T value)
    {
        enqueue(std::make_unique<Held<T>>(std::move(value)));
    }

private:
    struct Waiting {
        virtual ~Waiting() = default;
    };
    template <typename T>
    struct Held final : Waiting {
        explicit Held(T held) : value(std::move(held)) {}
        T value;
    };
    struct Queue;

    void enqueue(std::unique_ptr<Waiting> held);

    const qsizetype capacity_;
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

} // namespace ravelin::platform
