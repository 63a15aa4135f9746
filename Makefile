# The two set-up commands of the README (make run, make test) plus make bench.
JOBS     ?= $(shell nproc)
DEBUG    := build/debug
RELEASE  := build/release
ARGS     ?=
# What the game needs: the app and the server (the art, sound and fonts they use come with them).
GAME     := morvane morvane-server

.PHONY: all setup test run bench release release-game debug clean

all: release

setup:
	@tools/setup

# The test build has no benchmarks: they are measured in the release build only.
configure-debug = cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_BENCHMARKS=OFF >/dev/null
configure-release = cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null

debug: setup
	@$(configure-debug)
	@cmake --build $(DEBUG) -j $(JOBS) -- --no-print-directory

# Everything of the release build: the game, every test suite and every benchmark.
release: setup
	@$(configure-release)
	@cmake --build $(RELEASE) -j $(JOBS) -- --no-print-directory

# The game alone, without the tests and benchmarks.
release-game: setup
	@$(configure-release)
	@cmake --build $(RELEASE) -j $(JOBS) --target $(GAME) -- --no-print-directory

# Every test through ctest, first in the test build (AddressSanitizer and UBSan), then in the
# release build that make run and the benchmarks use.
test: debug
	@ctest --test-dir $(DEBUG) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory release
	@ctest --test-dir $(RELEASE) --output-on-failure -j $(JOBS)

# Release build of the game only; starts it (pass options with ARGS="...").
run: release-game
	@$(RELEASE)/app/morvane $(ARGS)

# Release build; runs every benchmark program under bench/.
bench: release
	@for b in $(RELEASE)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	@rm -rf build
