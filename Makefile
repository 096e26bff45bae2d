# VELK Corvane — every command a newcomer needs. See README.md.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := build

STAMPS       := .stamps
RELEASE_DIR  := build/release
WINDOWS_DIR  := build/windows
WINDOWS_TEST_DIR := build/windows-test
ASAN_DIR     := build/asan
NPM_STAMP    := $(STAMPS)/npm
PAGE_SOURCES := $(shell find page -path page/node_modules -prune -o -path page/dist -prune \
                  -o -type f -print 2>/dev/null)
JOBS         ?= $(shell nproc)
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_SECONDS ?= 600
DEV_PUBKEY   := .keys/updater.pub
# The public key the built program trusts for updates: a release key given in the environment
# as CORVANE_UPDATER_PUBLIC_KEY (base64 of its minisign public-key file), else the development
# key that `make setup` made.
UPDATER_KEY_SOURCE := $(if $(CORVANE_UPDATER_PUBLIC_KEY),,$(DEV_PUBKEY))

.PHONY: setup build build-page build-native build-bench run backend test test-lint test-native \
        test-backend test-worker test-page test-e2e test-windows build-windows bench fuzz db-types \
        publish clean

# ---- setup: Debian packages and npm dependencies, each only when missing or changed ----
setup: $(STAMPS)/apt $(NPM_STAMP) $(DEV_PUBKEY)

# The development key pair that signs web bundles and installers here (minisign, no password;
# .keys/ is ignored by git).
$(DEV_PUBKEY): tools/release/make_dev_keys.sh | $(STAMPS)/apt
	bash tools/release/make_dev_keys.sh

# One apt run for the Linux and the Windows packages (make test builds and tests both).
$(STAMPS)/apt: tools/apt-packages.txt tools/windows/apt-packages.txt tools/setup-apt.sh \
               tools/windows/deb-src.sh
	@mkdir -p $(STAMPS)
	bash tools/setup-apt.sh tools/apt-packages.txt tools/windows/apt-packages.txt
	@touch $@

# One npm workspace (package.json at the root): one install for every TypeScript package.
NPM_MEMBERS  := page backend/local worker e2e bench tools/db-types
$(NPM_STAMP): package.json package-lock.json $(NPM_MEMBERS:%=%/package.json) $(STAMPS)/apt
	@mkdir -p $(STAMPS)
	npm ci --no-audit --no-fund --loglevel=error
	@touch $@

# ---- build: the page first (it is compiled into the executable), then the native tree ----
build: build-page build-native

build-page: page/dist/index.html

page/dist/index.html: $(PAGE_SOURCES) $(NPM_STAMP)
	cd page && npm run --silent build

build-native: build-page $(RELEASE_DIR)/build.ninja $(UPDATER_KEY_SOURCE)
	cmake -S . -B $(RELEASE_DIR) \
	  -DCORVANE_UPDATER_PUBLIC_KEY="$${CORVANE_UPDATER_PUBLIC_KEY:-$$(base64 -w0 $(DEV_PUBKEY))}" >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)

$(RELEASE_DIR)/build.ninja: $(STAMPS)/apt
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_DIR)/build.ninja: $(STAMPS)/apt
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON

# ---- build-windows: the Windows program and its installer, cross-built with MinGW-w64 ----
# The libraries come from Debian's packages and sources and the WebView2 SDK from NuGet, both
# built or fetched once per machine into ~/.cache/corvane (tools/windows/). The packed page
# table is the native build's. build-windows is the release build; test-windows builds the same tree
# with less optimisation into its own folder (windows_tree below).
build-windows: build-page $(RELEASE_DIR)/build.ninja $(UPDATER_KEY_SOURCE) $(STAMPS)/apt
	$(call windows_tree,$(WINDOWS_DIR),-DCMAKE_BUILD_TYPE=Release)

# windows_tree(<folder>, <cmake arguments>): configures and builds the Windows tree and its
# signed MSI in <folder>. The WebView2 SDK downloads while the libraries build.
define windows_tree
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target corvane_page_table
	sdk_out=$$(mktemp) && { bash tools/windows/fetch-webview2-sdk.sh >"$$sdk_out" & } && \
	prefix=$$(bash tools/windows/build-deps.sh) && wait $$! && sdk=$$(cat "$$sdk_out") && \
	rm -f "$$sdk_out" && \
	cmake -S . -B $(1) -G Ninja $(2) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCORVANE_WINDOWS_PREFIX="$$prefix" -DCORVANE_WEBVIEW2_SDK="$$sdk" \
	  -DCORVANE_PACKED_PAGE_TABLE_DIR="$(CURDIR)/$(RELEASE_DIR)/generated/page_table" \
	  -DCORVANE_UPDATER_PUBLIC_KEY="$${CORVANE_UPDATER_PUBLIC_KEY:-$$(base64 -w0 $(DEV_PUBKEY))}" >/dev/null
	cmake --build $(1) -j $(JOBS)
	bash tools/release/installer/windows/make_msi.sh --version $$(sed -n "s/^project(corvane VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt) \
	  --build $(1) --out $(1)/installer
endef

# ---- run: local backend in the background, the desktop window in the foreground ----
run: build $(NPM_STAMP)
	bash tools/run.sh

backend: $(NPM_STAMP)
	cd backend/local && exec npx tsx src/main.ts

# ---- tests: every layer; any failure fails the target ----
test: test-lint test-native build-bench test-backend test-worker test-page test-e2e test-windows

# Whole-tree checks: ESLint and Prettier over the workspace, clang-format over the C++ tree,
# and the committed database types against the migrations.
test-lint: $(NPM_STAMP)
	npx eslint .
	npx prettier --check .
	bash tools/check-clang-format.sh
	npx tsx tools/db-types/generate.ts --check

test-native: build-page $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)
	bash web_update/fuzz/run.sh $(FUZZ_SMOKE_SECONDS)

# Longer fuzzing of the web-update parsers: make fuzz FUZZ_SECONDS=3600
fuzz: $(STAMPS)/apt
	bash web_update/fuzz/run.sh $(FUZZ_SECONDS)

test-backend: $(NPM_STAMP)
	cd backend/local && npx tsc --noEmit && npx vitest run
	npx tsc -p tools/db-types && npx vitest run --root tools/db-types

test-worker: $(NPM_STAMP)
	cd worker && npx tsc --noEmit && npx vitest run

test-page: $(NPM_STAMP)
	cd page && npx tsc --noEmit && npx vitest run

test-e2e: build $(NPM_STAMP)
	cd e2e && npx tsc --noEmit && npx vitest run

# The Windows unit tests under Wine, the missing-runtime start, the resources and the installer,
# on a test build of the Windows tree: -O1 without debug information (-O0 cannot link C++23's
# inline type_info comparison against MinGW's static C++ library), precompiled headers.
test-windows: build-page $(RELEASE_DIR)/build.ninja $(UPDATER_KEY_SOURCE) $(STAMPS)/apt
	$(call windows_tree,$(WINDOWS_TEST_DIR),-DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS=-O1 \
	  -DCMAKE_CXX_FLAGS=-O1 -DCORVANE_WINDOWS_PCH=ON -DCORVANE_WEBVIEW2_DOUBLE=ON)
	bash tools/windows/test-windows.sh $(WINDOWS_TEST_DIR)

# ---- benchmarks: ratios against a baseline measured in the same run ----
# The native drivers are built in the release tree, outside its `all`; make test builds them
# (never runs them) so that make bench keeps building.
build-bench: build-native
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target corvane_bench_drivers

bench: build build-bench $(NPM_STAMP)
	bash bench/run.sh $(BENCH)

# ---- publish: a release into the app-updates bucket (tools/release/publish/README.md) ----
# make publish PUBLISH_ARGS="--web-version 0.3.0"; the local backend unless SUPABASE_URL is set.
LOCAL_BACKEND_SETTINGS := backend/local/.data/settings.json
publish: build-page
	bash tools/release/publish/publish.sh \
	  $(if $(SUPABASE_URL),,--backend-settings $(LOCAL_BACKEND_SETTINGS)) $(PUBLISH_ARGS)

# Regenerates backend/supabase/database.types.ts after a migration changed.
db-types: $(NPM_STAMP)
	npx tsx tools/db-types/generate.ts

clean:
	rm -rf build page/dist $(STAMPS) bench/.out e2e/.artifacts
