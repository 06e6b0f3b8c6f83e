/*
 * Moves and ends listener registrations, with cancel removing the listener from its element if
 * that still exists.
 */
#include "state/subscription.h"

#include "state/element.h"

#include <utility>

namespace ravelin::state {

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        element_ = std::move(other.element_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::cancel()
{
    const auto alive = element_.lock();
    // Released before the removal, so a nested cancel finds nothing left to do.
    element_.reset();
    if (alive && *alive && id_ != 0)
        (*alive)->removeListener(std::exchange(id_, 0));
}

bool Subscription::isActive() const
{
    const auto alive = element_.lock();
    return alive && *alive;
}

} // namespace ravelin::state
