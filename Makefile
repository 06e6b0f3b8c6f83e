# The two commands: `make run` starts the application, `make test` runs the tests.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test soak bench clean

deps:
	@scripts/install-deps
	@scripts/fetch-fonts

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ravelin
	@$(BUILD_DIR)/src/ravelin

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The state-machine tests with 10,000 cases each instead of the suite's 200.
soak: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen RAVELIN_STATE_MACHINE_CASES=10000 ctest --output-on-failure \
		-R 'StateMachine' --timeout 0

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR)
