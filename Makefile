# Wraps CMake for the two everyday commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test debug-test clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/varnok $(ARGS)

# Everything, the slow tests too (the client matches, the bench signature); -LE slow skips those.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The sanitizer build runs the suite but for the slow tests; slower, so not part of `make test`.
debug-test:
	cmake -S . -B $(BUILD)-debug -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-debug -j $(JOBS)
	ctest --test-dir $(BUILD)-debug --output-on-failure -j $(JOBS) -LE slow

clean:
	rm -rf $(BUILD) $(BUILD)-debug
