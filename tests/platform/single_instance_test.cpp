#include "platform/single_instance.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin::platform;
using ravelin::test::await;
using Claim = SingleInstance::Claim;

TEST(SingleInstance, OneRunningCopyPerProfileFolder)
{
    QTemporaryDir shop;
    QTemporaryDir customerDisplay;
    auto first = std::make_unique<SingleInstance>(shop.path());
    ASSERT_EQ(await(first->claim()), Claim::Held);
    QSignalSpy comeForward(first.get(), &SingleInstance::activationRequested);

    // The same folder, spelt another way, is the same profile.
    SingleInstance second(shop.path() + "/./");
    EXPECT_EQ(await(second.claim()), Claim::Forwarded);
    EXPECT_EQ(comeForward.count(), 1);

    SingleInstance display(customerDisplay.path());
    EXPECT_EQ(await(display.claim()), Claim::Held);

    // Once the first copy has ended, the profile is free again.
    first.reset();
    SingleInstance later(shop.path());
    EXPECT_EQ(await(later.claim()), Claim::Held);
}
