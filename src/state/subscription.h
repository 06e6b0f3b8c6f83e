/*
 * Ties a listener's registration to an object's lifetime through a weak handle, which never keeps
 * the element alive.
 */
#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>

namespace ravelin::state {

class ElementBase;

// Keeps a listener registered; dropping it unsubscribes.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<ElementBase*> element, quint64 id) : element_(std::move(element)), id_(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { cancel(); }

    void cancel();
    bool isActive() const;

private:
    std::weak_ptr<ElementBase*> element_;
    // 0 stands for no listener, and cancel then removes nothing.
    quint64 id_ = 0;
};

} // namespace ravelin::state
