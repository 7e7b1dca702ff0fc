# Wraps CMake: `make` builds, `make check` builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all check clean

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j

check: all
	ctest --test-dir $(BUILD) --output-on-failure -j 4

clean:
	rm -rf $(BUILD)

# `make sanitize` runs every test with AddressSanitizer and
# UndefinedBehaviorSanitizer; `make fuzz` runs each fuzz target for
# FUZZ_SECONDS (clang needed).
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180

.PHONY: sanitize fuzz

sanitize:
	$(MAKE) check BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS=-DKISSCUT_SANITIZE=ON

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DKISSCUT_FUZZ=ON -DKISSCUT_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)
