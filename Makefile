# Thin front end over CMake. `make run` and `make test` set up a fresh Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60

.PHONY: all deps build dos run test test-plain test-asan install bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# KIVO.EXE for DOS in build-dos/, with the guide attached by the configqz of the build.
dos: build
	$(MAKE) -f src/platform/dos/dos.mk OUT=build-dos CONFIGQZ=$(BUILD)/configqz -j $(JOBS)

run: build
	./$(BUILD)/kivo

test: test-plain test-asan

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built by clang with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	bench/run $(BUILD)

fuzz: deps
	fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-dos
