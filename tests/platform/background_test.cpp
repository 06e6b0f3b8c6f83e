#include "platform/background.h"
#include "support/wait.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using ravelin::platform::BackgroundJob;
using ravelin::platform::resultOf;
using ravelin::platform::runInBackground;
using ravelin::platform::startInBackground;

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

// A job of the pool starts the next step itself; the caller awaits that step's result,
// or what it threw, on its own thread.
TEST(StartInBackground, AStepStartedByAJobOfThePoolIsAwaitedByTheCaller)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the step throws" : "the step gives a value");
        auto first = [&pool, fails] {
            auto next = [fails] {
                if (fails)
                    throw std::invalid_argument("no such bin");
                return QThread::currentThread();
            };
            return startInBackground(&pool, std::move(next));
        };
        BackgroundJob<QThread*> next = ravelin::test::await(runInBackground(&pool, std::move(first)));
        try {
            QThread* ranOn = ravelin::test::await(resultOf(std::move(next)));
            EXPECT_FALSE(fails);
            EXPECT_NE(ranOn, QThread::currentThread());
        } catch (const std::invalid_argument& e) {
            EXPECT_TRUE(fails);
            EXPECT_STREQ(e.what(), "no such bin");
        }
    }
}

} // namespace
