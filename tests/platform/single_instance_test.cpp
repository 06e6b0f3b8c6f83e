#include "platform/single_instance.h"
#include "support/wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin::platform;
using ravelin::test::await;
using Claim = SingleInstance::Claim;

namespace {
constexpr QFileDevice::Permissions kOthersOrGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

TEST(SingleInstance, OneRunningCopyPerProfileFolder)
{
    QTemporaryDir shop;
    QTemporaryDir customerDisplay;
    auto first = std::make_unique<SingleInstance>(shop.path());
    ASSERT_EQ(await(first->claim()), Claim::Held);
    // The lock names the process and the machine: the profile's owner alone reads it.
    EXPECT_EQ(QFile::permissions(shop.filePath("instance.lock")) & kOthersOrGroup, QFileDevice::Permissions());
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
