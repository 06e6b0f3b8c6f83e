#include "support/state_machine_runs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtGlobal>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <sstream>

namespace ravelin::test {

void checkStateMachine(const std::function<void()>& property, StateMachineRuns runs)
{
    bool ok = false;
    const int cases = qEnvironmentVariableIntValue("RAVELIN_STATE_MACHINE_CASES", &ok);
    rc::detail::TestParams params;
    params.maxSuccess = ok && cases > 0 ? cases : runs.cases;
    params.maxSize = runs.commands;
    const QByteArray seed = qgetenv("RAVELIN_STATE_MACHINE_SEED");
    params.seed = seed.isEmpty() ? QRandomGenerator::system()->generate64() : seed.toULongLong();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    rc::detail::TestMetadata metadata;
    metadata.id = std::string(test->test_suite_name()) + "/" + test->name();
    metadata.description = test->name();
    // What the first failing run said: a failure that does not come back when its case
    // is run again (a race) is still told.
    std::string firstFailure;
    const auto told = [&property, &firstFailure] {
        try {
            property();
        } catch (const rc::detail::CaseResult& result) {
            if (firstFailure.empty() && result.type == rc::detail::CaseResult::Type::Failure)
                firstFailure = result.description;
            throw;
        } catch (const std::exception& e) {
            if (firstFailure.empty())
                firstFailure = e.what();
            throw;
        }
    };
    const rc::detail::TestResult result = rc::detail::checkTestable(told, metadata, params);
    // Store work a run's last step left under way resumes its coroutine through the
    // event loop once its store has gone; let it finish, as the next run would.
    QCoreApplication::sendPostedEvents();
    if (result.template is<rc::detail::SuccessResult>())
        return;
    std::ostringstream out;
    rc::detail::printResultMessage(result, out);
    ADD_FAILURE() << out.str() << "\nThe first failing run: " << firstFailure << "\nSeed " << params.seed << ": run it again with RAVELIN_STATE_MACHINE_SEED="
                  << params.seed << " (" << params.maxSuccess << " cases of at most " << params.maxSize << " commands).";
}

} // namespace ravelin::test
