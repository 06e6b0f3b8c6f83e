#include "platform/background.h"
#include "support/wait.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using ravelin::platform::runInBackground;

namespace {

// Once the caller has the result, nothing the wait used keeps a copy: the value goes
// the moment the caller lets it go, not at some later turn of the event loop.
TEST(RunInBackground, HandsOverTheResultKeepingNoCopy)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    auto make = [] { return std::make_shared<int>(42); };
    std::shared_ptr<int> value = ravelin::test::await(runInBackground(&pool, std::move(make)));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 42);
    const std::weak_ptr<int> watched = value;
    value.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(RunInBackground, RaisesWhatTheWorkThrewAsItWasThrown)
{
    auto fail = []() -> int { throw std::invalid_argument("no such shelf"); };
    try {
        ravelin::test::await(runInBackground(std::move(fail)));
        FAIL() << "the failure did not reach the caller";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no such shelf");
    }
}

} // namespace
