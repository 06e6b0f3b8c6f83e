#pragma once

#include <functional>

namespace ravelin::test {

// How a state-machine test runs: `cases` random command sequences of at most `commands`
// commands each, from a seed. The suite's defaults are overridden by the environment:
// RAVELIN_STATE_MACHINE_CASES (`make soak` runs 10,000) and RAVELIN_STATE_MACHINE_SEED
// (the seed a failure printed, to run it again).
struct StateMachineRuns {
    int cases = 200;
    int commands = 10;
};

// Checks the RapidCheck property (a lambda running rc::state::check) as the runs say;
// a failure is a test failure carrying the shrunk command sequence and the seed.
void checkStateMachine(const std::function<void()>& property, StateMachineRuns runs = {});

} // namespace ravelin::test
