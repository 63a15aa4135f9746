# The two set-up commands of the README (make run, make test) plus make bench.
JOBS     ?= $(shell nproc)
DEBUG    := build/debug
RELEASE  := build/release
ARGS     ?=

.PHONY: all setup test run bench release debug clean

all: release

setup:
	@tools/setup

debug: setup
	@cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON >/dev/null
	@cmake --build $(DEBUG) -j $(JOBS) -- --no-print-directory

release: setup
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) -- --no-print-directory

# Debug build with AddressSanitizer and UBSan; every test through ctest.
test: debug
	@ctest --test-dir $(DEBUG) --output-on-failure -j $(JOBS)

# Release build; starts the game (pass options with ARGS="...").
run: release
	@$(RELEASE)/app/morvane $(ARGS)

# Release build; runs every benchmark program under bench/.
bench: release
	@for b in $(RELEASE)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	@rm -rf build
