#include "widgets/provider_follow.h"

namespace ravelin::ui {

namespace {

class SubscriptionKeeper : public QObject {
public:
    SubscriptionKeeper(QObject* owner, state::Subscription subscription)
        : QObject(owner), subscription_(std::move(subscription))
    {
    }

private:
    state::Subscription subscription_;
};

} // namespace

void keepWhileAlive(QObject* owner, state::Subscription subscription)
{
    new SubscriptionKeeper(owner, std::move(subscription));
}

} // namespace ravelin::ui
