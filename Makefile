# VELK Corvane — every command a newcomer needs. See README.md.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := build

STAMPS       := .stamps
RELEASE_DIR  := build/release
ASAN_DIR     := build/asan
NPM_PACKAGES := page backend/local e2e worker
PAGE_SOURCES := $(shell find page -path page/node_modules -prune -o -path page/dist -prune \
                  -o -type f -print 2>/dev/null)
JOBS         ?= $(shell nproc)
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_SECONDS ?= 600

.PHONY: setup build build-page build-native run backend test test-native test-backend \
        test-worker test-page test-e2e bench fuzz clean

# ---- setup: Debian packages and npm dependencies, each only when missing or changed ----
setup: $(STAMPS)/apt $(foreach p,$(NPM_PACKAGES),$(STAMPS)/npm-$(subst /,-,$(p)))

$(STAMPS)/apt: tools/apt-packages.txt tools/setup-apt.sh
	@mkdir -p $(STAMPS)
	bash tools/setup-apt.sh
	@touch $@

define npm_stamp
$(STAMPS)/npm-$(subst /,-,$(1)): $(1)/package.json $(1)/package-lock.json $(STAMPS)/apt
	@mkdir -p $(STAMPS)
	cd $(1) && npm ci --no-audit --no-fund --loglevel=error
	@touch $$@
endef
$(foreach p,$(NPM_PACKAGES),$(eval $(call npm_stamp,$(p))))

# ---- build: the page first (it is compiled into the executable), then the native tree ----
build: build-page build-native

build-page: page/dist/index.html

page/dist/index.html: $(PAGE_SOURCES) $(STAMPS)/npm-page
	cd page && npm run --silent build

build-native: build-page $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

$(RELEASE_DIR)/build.ninja: $(STAMPS)/apt
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_DIR)/build.ninja: $(STAMPS)/apt
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON

# ---- run: local backend in the background, the desktop window in the foreground ----
run: build $(STAMPS)/npm-backend-local $(STAMPS)/npm-worker
	bash tools/run.sh

backend: $(STAMPS)/npm-backend-local
	cd backend/local && exec npx tsx src/main.ts

# ---- tests: every layer; any failure fails the target ----
test: test-native test-backend test-worker test-page test-e2e

test-native: build-page $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)
	bash web_update/fuzz/run.sh $(FUZZ_SMOKE_SECONDS)

# Longer fuzzing of the web-update parsers: make fuzz FUZZ_SECONDS=3600
fuzz: $(STAMPS)/apt
	bash web_update/fuzz/run.sh $(FUZZ_SECONDS)

test-backend: $(STAMPS)/npm-backend-local
	cd backend/local && npx tsc --noEmit && npx vitest run

test-worker: $(STAMPS)/npm-worker $(STAMPS)/npm-backend-local
	cd worker && npx tsc --noEmit && npx vitest run

test-page: $(STAMPS)/npm-page
	cd page && npx tsc --noEmit && npx eslint . && npx prettier --check . && npx vitest run

test-e2e: build $(STAMPS)/npm-e2e $(STAMPS)/npm-backend-local $(STAMPS)/npm-worker
	cd e2e && npx tsc --noEmit && npx vitest run

# ---- benchmarks: ratios against a baseline measured in the same run ----
bench: build $(STAMPS)/npm-e2e
	bash bench/run.sh $(BENCH)

clean:
	rm -rf build page/dist $(STAMPS) bench/.out e2e/.artifacts
