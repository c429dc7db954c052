# Thin front end over CMake. `make run` and `make test` set up a fresh Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
# A command the test runs start under, e.g. TEST_WRAPPER="taskset -c 0,1".
TEST_WRAPPER ?=

.PHONY: all deps build build-asan run test test-plain test-asan test-load install bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kivo

test: test-plain test-asan

test-plain: build
	$(TEST_WRAPPER) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built by clang with AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: build-asan
	$(TEST_WRAPPER) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# `make test` three times in a row with every core busy; CORES=0,1 pins the tests to two.
test-load:
	scripts/test-under-load.sh --jobs $(JOBS) $(if $(CORES),--cores $(CORES))

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	bench/run $(BUILD)

fuzz: deps
	fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
