# Thin front end over CMake. `make run` and `make test` set up a fresh Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
# A command the test runs start under, e.g. TEST_WRAPPER="taskset -c 0,1".
TEST_WRAPPER ?=

# No "Entering directory" lines from the make that CMake's Makefiles generator runs.
MAKEFLAGS += --no-print-directory
# Ninja where it is installed, else Makefiles. Evaluated when a recipe runs, so after `deps`;
# a build folder keeps the generator it was first configured with.
GENERATOR = $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
# $(call configure,FOLDER,CMAKE OPTIONS): configure quietly (warnings and errors still show).
configure = cmake -S . -B $(1) --log-level=WARNING \
	$(if $(wildcard $(1)/CMakeCache.txt),,-G "$(GENERATOR)") $(2) >/dev/null
# $(call quietly,build|test,LOG,COMMAND): the project's checks keep the whole output in LOG and
# show failures and the summary (scripts/quiet.sh).
quietly = scripts/quiet.sh $(1) $(2) $(3)

.PHONY: all deps build programs dos run test test-plain test-asan build-plain build-asan \
	test-load install deb bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

# Everything, tests included.
build: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE))
	cmake --build $(BUILD) -j $(JOBS)

# The file viewer, the guide, configqz and the portable image only: what `run` and `install`
# need.
programs: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE))
	cmake --build $(BUILD) -j $(JOBS) --target kivo-viewer kivo-user-guide configqz kivo-image

run: programs
	$(BUILD)/kivo-guide

# KIVO.EXE (the file viewer) and GUIDE.EXE for DOS in build-dos/, made by the build's configqz,
# and a copy of KIVO.EXE beside that configqz, where `configqz make --dos` looks for it.
dos: programs
	@$(MAKE) -s -f src/platform/dos/dos.mk OUT=build-dos CONFIGQZ=$(BUILD)/configqz -j $(JOBS)
	@cmp -s build-dos/KIVO.EXE $(BUILD)/KIVO.EXE || cp build-dos/KIVO.EXE $(BUILD)/KIVO.EXE

test: test-plain test-asan

# The project's own checks treat every compiler warning as an error.
build-plain: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKIVO_WERROR=ON)
	@echo "Building in $(BUILD)"
	@$(call quietly,build,$(BUILD)/build.log,cmake --build $(BUILD) -j $(JOBS))

test-plain: build-plain
	@echo "Testing in $(BUILD)"
	@$(call quietly,test,$(BUILD)/test.log,$(TEST_WRAPPER) ctest --test-dir $(BUILD) \
	  --output-on-failure -j $(JOBS))

# The same tests built by clang with AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	@CXX=clang++ $(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON -DKIVO_WERROR=ON)
	@echo "Building in $(ASAN_BUILD)"
	@$(call quietly,build,$(ASAN_BUILD)/build.log,cmake --build $(ASAN_BUILD) -j $(JOBS))

test-asan: build-asan
	@echo "Testing in $(ASAN_BUILD)"
	@$(call quietly,test,$(ASAN_BUILD)/test.log,$(TEST_WRAPPER) ctest --test-dir $(ASAN_BUILD) \
	  --output-on-failure -j $(JOBS))

# `make test` three times in a row with every core busy; CORES=0,1 pins the tests to two.
test-load:
	scripts/test-under-load.sh --jobs $(JOBS) $(if $(CORES),--cores $(CORES))

# Stripped programs; the viewer's document was attached after its image was stripped.
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package, $(BUILD)/kivo_VERSION_ARCH.deb, made by CPack from the install rules:
# kivo, configqz, their manual pages, the guide and KIVO.EXE, installed under /usr.
deb: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE))
	cmake --build $(BUILD) -j $(JOBS) --target kivo-viewer configqz kivo-dos
	cd $(BUILD) && cpack -G DEB

bench: build
	bench/run $(BUILD)

fuzz: deps
	fuzz/run $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-dos
