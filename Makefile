# Wraps CMake for the two everyday commands: `make run` and `make test`. Each first installs what
# it needs (tools/install-deps.sh), so both work on a fresh machine. `make test-slow` runs the
# tests labelled `slow`, which `make test` leaves out; CI runs both.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test test-slow test-build debug-test tsan-test deps-run deps-deb deps-test \
	deps-slow fuzz install deb clean pgo

all: build

deps-run:
	@bash tools/install-deps.sh run

deps-deb:
	@bash tools/install-deps.sh deb

deps-test:
	@bash tools/install-deps.sh test

deps-slow:
	@bash tools/install-deps.sh slow

# The engine alone: the test framework is neither needed nor looked for. A build folder that
# `make test` set up keeps its tests, and they are rebuilt with the engine: switching them off
# there would leave ctest running test programs older than the code.
build: deps-run
	@if [ -f $(BUILD)/CMakeCache.txt ] && grep -q '^VARNOK_TESTS:.*=ON$$' $(BUILD)/CMakeCache.txt; \
	then cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release; \
	else cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF; fi
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/varnok $(ARGS)

test-build: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The suite a change is checked with: every test but those labelled `slow`, two minutes at most
# once built. Its games through XBoard search to a fixed depth, so they run beside the rest.
test: test-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE slow

# The tests labelled `slow`: the matches through XBoard on real clocks, against Fairy-Max and
# (in Fischer random chess) Stockfish, and the deep perft counts. One at a time, so that the
# clocks are fair: about twelve minutes.
test-slow: deps-slow test-build
	ctest --test-dir $(BUILD) --output-on-failure -L slow

# The sanitizer build runs the suite of `make test` but the games through XBoard (label
# `clients`), which the release build plays; the slow matches would lose on time under the
# sanitizers. It builds what the tests run, not the benchmarks (the release build does).
debug-test: deps-test
	cmake -S . -B $(BUILD)-debug -DCMAKE_BUILD_TYPE=Debug -DVARNOK_TESTS=ON
	cmake --build $(BUILD)-debug -j $(JOBS) --target varnok varnok-tool varnok-tests varnok-pgn-check
	ctest --test-dir $(BUILD)-debug --output-on-failure -j $(JOBS) -LE 'slow|clients'

# The search threads under ThreadSanitizer: the tests of the threads, the search and the protocols,
# every search with two threads where the test does not set its own count. Any report, from the
# test program or from an engine it starts, fails the run.
TSAN_TESTS = Thread|Helper|SharedHash|TestSuiteRun|Think|NodeSearch|Quiesce|Poll|Uci|Xboard|Protocol
tsan-test: deps-test
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_TESTS=ON -DVARNOK_TSAN=ON
	cmake --build $(BUILD)-tsan -j $(JOBS) --target varnok varnok-tool varnok-tests
	rm -rf $(BUILD)-tsan/reports && mkdir -p $(BUILD)-tsan/reports/config/varnok
	echo THREADS=2 > $(BUILD)-tsan/reports/config/varnok/varnok.cfg
	VARNOK_TEST_THREADS=2 VARNOK_TEST_CONFIG_HOME=$(CURDIR)/$(BUILD)-tsan/reports/config \
	TSAN_OPTIONS="log_path=$(CURDIR)/$(BUILD)-tsan/reports/tsan second_deadlock_stack=1" \
		ctest --test-dir $(BUILD)-tsan --output-on-failure -j $(JOBS) -LE slow -R '$(TSAN_TESTS)'
	@if ls $(BUILD)-tsan/reports/tsan* >/dev/null 2>&1; then \
		cat $(BUILD)-tsan/reports/tsan*; echo "ThreadSanitizer reported the races above" >&2; exit 1; fi

# The libFuzzer targets of tests/fuzz, built by clang with the sanitizers in a configuration of
# their own; `tools/fuzz-ci.sh` builds and runs them. The normal build needs no clang.
fuzz:
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DVARNOK_FUZZ=ON -DVARNOK_TESTS=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers

# The engine, varnok-tool, the man page and an example configuration under PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the engine, $(BUILD)/varnok_VERSION_ARCH.deb, made by CPack from the
# build: install it with `dpkg -i`, remove it with `dpkg -r varnok`.
deb: deps-deb build
	cd $(BUILD) && cpack -G DEB

# A profile-guided engine in $(BUILD)-pgo: an instrumented build is trained on the bench, then
# rebuilt from its profile. The bench signature must come out as in the plain build.
pgo: deps-run
	rm -rf $(BUILD)-pgo/pgo-profile
	cmake -S . -B $(BUILD)-pgo -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_PGO=GENERATE
	cmake --build $(BUILD)-pgo -j $(JOBS) --target varnok varnok-tool
	./$(BUILD)-pgo/varnok-tool bench > /dev/null
	cmake -S . -B $(BUILD)-pgo -DVARNOK_PGO=USE
	cmake --build $(BUILD)-pgo -j $(JOBS) --target varnok varnok-tool
	@test "$$(./$(BUILD)-pgo/varnok-tool bench | sed -n 's/^Nodes: //p')" = "$$(cat tests/bench_signature.txt)" \
		|| { echo "make pgo: the bench signature differs from the plain build" >&2; exit 1; }

clean:
	rm -rf $(BUILD) $(BUILD)-debug $(BUILD)-fuzz $(BUILD)-pgo
