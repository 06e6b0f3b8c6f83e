# The configuration of CI's sanitized stage (read with cmake -C by .ci/run and
# scripts/build-cost): AddressSanitizer and UndefinedBehaviorSanitizer at -O1
# (cmake/RavelinToolchain.cmake), linked statically, and only the test programs where faults
# of memory and lifetime have shown (docs/architecture.md, "Tests and benchmarks").
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(RAVELIN_SANITIZE ON CACHE BOOL "")
set(RAVELIN_SHARED_LIBRARIES OFF CACHE BOOL "")
set(RAVELIN_BUILD_BENCH OFF CACHE BOOL "")
set(RAVELIN_TEST_PROGRAMS test_platform test_cloud test_services test_state_machines test_fuzz
  CACHE STRING "")
