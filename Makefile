# The two commands of the README: `make demo` and `make test`.
# Both install what is missing, configure and build as needed.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-clang-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
# Line tables only (-g1): a backtrace still names file and line, and the
# build of the whole tree takes a quarter less time.
# Files compile in batches of eight (cmake/Unity.cmake): the programs' own
# in the trees that ship, the libraries' too in those that only test.
# UNITY=off compiles one file at a time everywhere (the lint checks each
# file alone in any case).
UNITY ?= on
SHIP_UNITY = $(if $(filter off,$(UNITY)),off,programs)
TEST_UNITY = $(if $(filter off,$(UNITY)),off,all)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_WERROR=ON -DTARNEL_UNITY=$(SHIP_UNITY) \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
CTEST = ctest --output-on-failure -j $(JOBS)

# (deps-* below: the packages each target needs)
.PHONY: all deps deps-demo deps-build deps-test deps-test-windows deps-package build package demo test test-main test-asan test-asan-build test-tsan test-tsan-build test-fuzz lint lint-core format format-check fuzz soak clean deps-windows windows test-windows free-space

all: build

# The packages by purpose, scripts/deps/<name>.list: each target installs
# the lists it needs and no more. The demo needs the core build alone; the
# whole build the tests, the benchmarks and the desktop tool too; the test
# run everything, the Windows toolchain and wine included.
DEPS_DEMO = core
DEPS_BUILD = core tests firmware gif gui
DEPS_WINDOWS = core windows
DEPS_TEST_WINDOWS = $(DEPS_WINDOWS) checks gui-tests
DEPS_PACKAGE = $(DEPS_BUILD) package
DEPS_TEST = $(DEPS_BUILD) gui-tests sim checks hardening windows package

deps: deps-test

deps-test:
	@scripts/install-deps $(DEPS_TEST)

deps-demo:
	@scripts/install-deps $(DEPS_DEMO)

deps-build:
	@scripts/install-deps $(DEPS_BUILD)

deps-windows:
	@scripts/install-deps $(DEPS_WINDOWS)

deps-test-windows:
	@scripts/install-deps $(DEPS_TEST_WINDOWS)

deps-package:
	@scripts/install-deps $(DEPS_PACKAGE)

$(BUILD)/build.ninja: | deps-build
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages, $(BUILD)/tarnel-cli_<version>_amd64.deb and
# $(BUILD)/tarnel_<version>_amd64.deb, by CPack from the install rules
# (packaging/CMakeLists.txt).
package: deps-package build
	cd $(BUILD) && cpack -G DEB

# The demo builds tarnel-cli alone (its simulator is built in), in a tree of
# its own without the desktop tool, the tests and the benchmarks: the core
# packages are all it needs.
DEMO_BUILD ?= build-demo
$(DEMO_BUILD)/build.ninja: | deps-demo
	cmake -S . -B $(DEMO_BUILD) -G Ninja $(CMAKE_FLAGS) -DTARNEL_GUI=OFF -DTARNEL_TESTS=OFF -DTARNEL_BENCH=OFF

demo: deps-demo $(DEMO_BUILD)/build.ninja
	cmake --build $(DEMO_BUILD) -j $(JOBS) --target tarnel-cli
	$(DEMO_BUILD)/cli/tarnel-cli info examples/example.mot
	$(DEMO_BUILD)/cli/tarnel-cli upload examples/example.mot --simulate

# Every test run goes through the device watch: no test may open a serial
# or console node of this machine.
# Most tests wait on the line's pauses and use a core a seventh of their
# time, so on a small machine four run per core; under a sanitizer they use
# several times more, and two run per core. A few more than the cores are
# all a large machine needs: the uploads answer within fixed windows, and
# a crowd of tests starting at once would keep their readers from a core.
# The Windows tests start a wine program each: one a core, and at least
# eight.
WATCH = scripts/check-no-device-opens
TEST_JOBS ?= $(shell n=$(JOBS); echo $$(( n * 4 < n + 6 ? n * 4 : n + 6 )))
SANITIZER_TEST_JOBS ?= $(shell n=$(JOBS); echo $$(( n * 2 < n + 2 ? n * 2 : n + 2 )))
WINDOWS_TEST_JOBS ?= $(shell echo $$(( $(JOBS) < 8 ? 8 : $(JOBS) )))
RUN_MAIN = $(WATCH) $(BUILD) --output-on-failure -j $(TEST_JOBS)
RUN_ASAN = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  $(WATCH) $(ASAN_BUILD) --output-on-failure -j $(SANITIZER_TEST_JOBS) -LE 'no-asan|fuzz-run'
RUN_WINDOWS = $(WATCH) $(WINDOWS_BUILD) --output-on-failure -j $(WINDOWS_TEST_JOBS)
RUN_TSAN = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  $(WATCH) $(TSAN_BUILD) --output-on-failure -j $(SANITIZER_TEST_JOBS) -E '_NOT_BUILT' -LE no-tsan

# The lint step: clang-tidy and cppcheck over the sanitizer tree (the
# desktop is built there with clang too), then the format check; both run.
LINT = status=0; scripts/lint $(ASAN_BUILD) || status=1; scripts/format --check || status=1; exit $$status

# All the trees are configured first. Then the ThreadSanitizer tree is built,
# and the lint runs beside it, both at the lowest priority, on what the rest
# leaves idle: the gaps of the builds and the real-time waits of the tests
# (the lint needs only the sanitizer tree's compile database). In front the
# main and the sanitizer tree are built and their test runs follow one
# another, each with as many jobs as the machine has. The Windows tree
# (cross-built, its tests under wine) follows the sanitizer tree; its
# end-to-end tests run the Linux simulator of the main tree. The short
# ThreadSanitizer run comes last, while the lint may still be running, and
# the lint's report after it.
# A full disk fails tests for no fault of theirs: a word first when it is near.
free-space:
	@scripts/check-free-space . 7

test: free-space deps $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja $(TSAN_BUILD)/build.ninja $(WINDOWS_BUILD)/build.ninja
	@( nice -n 19 cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS) > $(TSAN_BUILD)/make.log 2>&1; \
	  echo $$? > $(TSAN_BUILD)/make.status ) & tsan=$$!; \
	( nice -n 19 sh -c '$(LINT)' > $(ASAN_BUILD)/lint.log 2>&1 ) & lint=$$!; \
	status=0; \
	if cmake --build $(BUILD) -j $(JOBS) && cmake --build $(ASAN_BUILD) -j $(JOBS) && \
	   cmake --build $(WINDOWS_BUILD) -j $(JOBS); then \
	  ( $(RUN_MAIN) ) || status=1; \
	  ( $(RUN_ASAN) ) || status=1; \
	  ( $(RUN_WINDOWS) ) || status=1; \
	else \
	  status=1; \
	fi; \
	wait $$tsan; \
	if [ "$$(cat $(TSAN_BUILD)/make.status)" = 0 ]; then \
	  tail -n 1 $(TSAN_BUILD)/make.log; \
	  ( $(RUN_TSAN) ) || status=1; \
	else \
	  cat $(TSAN_BUILD)/make.log; status=1; \
	fi; \
	wait $$lint || status=1; \
	cat $(ASAN_BUILD)/lint.log; \
	exit $$status

test-main: deps build
	$(RUN_MAIN)

# AddressSanitizer + UndefinedBehaviorSanitizer, built with clang: the whole
# suite but the tests that need a window, the clang build of everything
# (-Werror; of the desktop's tests only those that run here), and the fuzz
# targets replaying their regression inputs and seeds once.
$(ASAN_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNEL_WERROR=ON \
	  -DTARNEL_SANITIZE=address,undefined -DTARNEL_GUI=ON -DTARNEL_BENCH=OFF -DTARNEL_FUZZ=ON -DTARNEL_UNITY=$(TEST_UNITY)

test-asan: test-asan-build
	$(RUN_ASAN)

# ThreadSanitizer: only the test programs that run threads (the port's reader
# thread, the animation thread, the simulator's thread, the upload routine,
# several ports at once end to end, the soak); ctest then skips the
# placeholders of the others. Built with clang, which makes this tree in
# two thirds of g++'s time.
TSAN_TARGETS = transport_tests indicator_tests tarnel_sim_tests cli_tests cli_upload_e2e_tests soak_tests
$(TSAN_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNEL_WERROR=ON \
	  -DTARNEL_SANITIZE=thread -DTARNEL_GUI=OFF -DTARNEL_BENCH=OFF -DTARNEL_UNITY=$(TEST_UNITY)

test-tsan-build: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)

test-tsan: test-tsan-build
	$(RUN_TSAN)

# The fuzz replays alone (they also run in test-asan).
test-fuzz: test-asan-build
	cd $(ASAN_BUILD)/fuzz && $(CTEST) -L '^fuzz$$'

test-asan-build: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Optimised fuzz targets for long runs.
$(FUZZ_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTARNEL_WERROR=ON -DTARNEL_FUZZ=ON -DTARNEL_GUI=OFF -DTARNEL_BENCH=OFF -DTARNEL_TESTS=OFF -DTARNEL_UNITY=$(TEST_UNITY)

# Each fuzz target for FUZZ_SECONDS (all at once, one core each); findings
# land in $(FUZZ_BUILD)/fuzz/<target>-crash-*: keep them in fuzz/regressions/<target>/.
FUZZ_SECONDS ?= 600
fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake -S . -B $(FUZZ_BUILD) -DTARNEL_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target read_gif firmware_file record_line vigenere boot_loader link
	cd $(FUZZ_BUILD)/fuzz && ctest --output-on-failure -j 6 -L fuzz-run

# The fault soak at length: SOAK_RUNS uploads with random faults.
SOAK_RUNS ?= 20000
SOAK_SECONDS ?= 1800
soak: build
	TARNEL_SOAK_RUNS=$(SOAK_RUNS) TARNEL_SOAK_SECONDS=$(SOAK_SECONDS) $(BUILD)/tests/soak/soak_tests --gtest_brief=1

# Everything build/ compiles (the benchmarks too); make test lints what the
# sanitizer build compiles (all but the benchmarks and the window tests),
# which keeps it within the time of a two-core CI run.
lint: deps build
	scripts/lint $(BUILD)

lint-core: test-asan-build
	scripts/lint $(ASAN_BUILD)

format:
	scripts/format

format-check:
	scripts/format --check

# Windows, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake) and
# tested under wine in prefixes of the build tree ($(WINDOWS_BUILD)/wine*).
# The tests that upload into a simulator run the Linux tarnel-sim of
# $(BUILD) (TARNEL_HOST_BUILD). The Windows packages
# (scripts/deps/windows.list) come with these targets and with `make deps`
# (all `make test` needs).
$(WINDOWS_BUILD)/build.ninja: | deps-windows
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS) \
	  -DTARNEL_HOST_BUILD=$(abspath $(BUILD))

windows: deps-windows $(WINDOWS_BUILD)/build.ninja
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: deps-test-windows build windows
	$(RUN_WINDOWS)

# The Windows package, $(WINDOWS_BUILD)/tarnel-<version>.msi (wixl).
.PHONY: windows-installer
windows-installer: windows
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows-installer

clean:
	rm -rf $(BUILD) $(DEMO_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
