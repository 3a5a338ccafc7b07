# Entry points for people and CI. Every target installs the Debian packages it
# needs first, then builds into build/ with Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 5
WERROR     ?= OFF
CMAKE_FLAGS ?=
# The sanitizer build links PUC Lua 5.1, the main build LuaJIT: CI runs every
# suite on both runtimes.
SANITIZE_LUA ?= lua51

.PHONY: all deps configure build test test-unit fuzz run bench bench-quick sanitize clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCORVANE_WERROR=$(WERROR) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	@ninja -C $(BUILD) -j$(JOBS)

# Every suite, then each fuzz target for a few seconds.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	@$(MAKE) --no-print-directory fuzz

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCORVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > $(FUZZ_BUILD).configure.log 2>&1 \
	  || { cat $(FUZZ_BUILD).configure.log; exit 1; }
	@ninja -C $(FUZZ_BUILD) -j$(JOBS)
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The suites again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF \
	  -DCORVANE_LUA=$(SANITIZE_LUA) -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=$(WERROR) $(CMAKE_FLAGS) > $(ASAN_BUILD).configure.log 2>&1 \
	  || { cat $(ASAN_BUILD).configure.log; exit 1; }
	@ninja -C $(ASAN_BUILD) -j$(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The demo boots into Lua from its shipped script overlay, updates its content
# from a corvane-server on loopback, shows its autotiled, depth-sorted map,
# then boots the game from script packs on emulated 64-bit and 32-bit Android
# devices and the desktop, each checked against its log.
run: build
	@bash scripts/run-demo.sh $(BUILD)

bench: build
	@bash scripts/run-benches.sh $(BUILD)

# Every bench once, briefly: CI runs this so no bench can quietly break.
bench-quick: build
	@bash scripts/run-benches.sh $(BUILD) --quick

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) *.configure.log
