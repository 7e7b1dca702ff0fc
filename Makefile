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
# UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize

.PHONY: sanitize

sanitize:
	$(MAKE) check BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS=-DKISSCUT_SANITIZE=ON
