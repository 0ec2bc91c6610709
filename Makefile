# Wraps CMake for the two everyday commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test debug-test fuzz install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/varnok $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE slow

# The sanitizer build runs the same suite; slower, so not part of `make test`.
debug-test:
	cmake -S . -B $(BUILD)-debug -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-debug -j $(JOBS)
	ctest --test-dir $(BUILD)-debug --output-on-failure -j $(JOBS) -LE slow

# The libFuzzer targets of tests/fuzz, built by clang with the sanitizers in a configuration of
# their own; `tools/fuzz-ci.sh` builds and runs them. The normal build needs no clang.
fuzz:
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DVARNOK_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers

# The engine, varnok-tool, the man page and an example configuration under PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(BUILD)-debug $(BUILD)-fuzz
