#pragma once

#include "state/provider_container.h"

#include <QObject>

namespace ravelin::ui {

// Keeps a subscription for as long as its owner lives.
void keepWhileAlive(QObject* owner, state::Subscription subscription);

// Calls onValue with the provider's value after every change while the owner lives,
// and with the present one at once unless told otherwise.
enum class Now { Too, No };
template <typename K, typename F>
void follow(QObject* owner, state::ProviderContainer& container, const K& provider, F onValue, Now now = Now::Too)
{
    keepWhileAlive(owner,
        container.listen(
            provider, [onValue](const auto&, const auto& next) { onValue(next); }, now == Now::Too, owner));
}

} // namespace ravelin::ui
