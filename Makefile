# The two set-up commands: `make run` and `make test`. Both install what a fresh Debian 12 lacks.
BUILD ?= build
JOBS  ?= $(shell nproc)
BIN   := $(BUILD)/bin

.PHONY: run test build programs deps configure bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs

run: programs
	@bash scripts/demo-db.sh $(BIN)
	@bash scripts/run-console.sh $(BIN)

test: build
	@bash scripts/run-tests.sh $(BUILD)

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@bash scripts/run-bench.sh $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench
