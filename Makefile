# The two commands of the README: `make demo` and `make test`.
# Both install what is missing, configure and build as needed.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_WERROR=ON
CTEST = ctest --output-on-failure -j $(JOBS)

.PHONY: all deps build demo test test-main test-asan clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(BUILD)/cli/tarnel-cli info examples/example.mot
	$(BUILD)/cli/tarnel-cli upload examples/example.mot --simulate

test: test-main test-asan

test-main: build
	cd $(BUILD) && $(CTEST)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNEL_WERROR=ON \
	  -DTARNEL_SANITIZE=address,undefined -DTARNEL_GUI=OFF -DTARNEL_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -LE no-asan

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
