# Wraps CMake: `make` builds, `make check` builds and runs every test,
# `make bench` measures an optimised build on large sheets (bench/README.md).
BUILD ?= build
CMAKE_FLAGS ?=
BENCH_BUILD ?= build-bench
BENCH_PAIRS ?= 11

.PHONY: all check clean bench

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j

check: all
	ctest --test-dir $(BUILD) --output-on-failure -j 4

clean:
	rm -rf $(BUILD)

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKISSCUT_BENCH=ON -DKISSCUT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j
	$(BENCH_BUILD)/bench/benchrun $(BENCH_BUILD)/kisscut $(BENCH_BUILD)/sheets $(BENCH_PAIRS)
	$(BENCH_BUILD)/bench/pixel_passes
