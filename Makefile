# make run: set up, build, start the game in a window on the bundled data.
# make test: set up, build, run every test; with CI=true also every test again in random order,
#   the sanitizer build's tests, the 32-bit narrowing check and every fuzzer for 30 seconds.
# make sanitize: every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# make narrowing: every source compiled (not linked) by clang for 32-bit x86, warnings as errors:
#   catches 64-bit values dropped into a 32-bit long, size_t or ptrdiff_t.
# make fuzz: the libFuzzer targets (clang), each run for FUZZ_SECONDS (default 60).
# make soak: the whole game headless for SOAK_FRAMES frames (default 100,000) in every game mode,
#   and SOAK_STARTS starts (default 25) of the window on each of four bare virtual X servers.
# make bench: set up, build, run every benchmark and write $(BUILD_DIR)/bench/report.md.
# make web: the game for web browsers, in $(WEB_BUILD_DIR)/site (index.html, rotorvex.js, .wasm,
#   .data: any static web server serves it); built with emscripten on the native build's data set.
# make web-serve: make web, then serve the page on http://127.0.0.1:$(WEB_PORT)/ until Ctrl+C.
# make web-test: make web, then its tests: the page in headless Chromium, and the web build's game
#   against the native one. make test runs them too.
# make web-bench: make web, then measure the page's size, start and pace into
#   $(WEB_BUILD_DIR)/bench/report.md, and the page online through the match server into
#   $(WEB_BUILD_DIR)/bench/online.md.
# make windows: the game for 64-bit Windows, cross-built with MinGW-w64 into
#   $(WINDOWS_BUILD_DIR)/rotorvex2-windows-x64.zip (SDL2 and ENet from Debian's source packages).
# make windows-test: make windows, then its tests under Wine. CI runs them after make test.
# make windows-bench: make windows, then its size, start and pace under Wine into
#   $(WINDOWS_BUILD_DIR)/bench/report.md.
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
SANITIZE_BUILD_DIR ?= build-sanitize
FUZZ_BUILD_DIR ?= build-fuzz
NARROWING_BUILD_DIR ?= build-narrowing
WEB_BUILD_DIR ?= build-web
WEB_PORT ?= 8070
FUZZ_SECONDS ?= 60
SOAK_FRAMES ?= 100000
SOAK_STARTS ?= 25
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
  CMAKE_FLAGS += -DRVX_WERROR=ON
endif

.PHONY: all setup configure build run test bench clean sanitize narrowing fuzz soak web web-serve web-test web-bench windows windows-test windows-bench

all: build

setup:
	@scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/rotorvex

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) web-test
ifeq ($(CI),true)
	# Once more in random order, so that tests which lean on each other's files or order show.
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --schedule-random
	$(MAKE) sanitize
	$(MAKE) narrowing
	$(MAKE) fuzz FUZZ_SECONDS=30
endif

# Unoptimised, which halves the build and gives the clearest reports. Leaks are not looked for
# here: the window's system libraries leak at exit, past any suppression (some are unloaded by
# then); the fuzzers look for leaks in the readers.
sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja -DRVX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD_DIR) --output-on-failure -j $(JOBS)

# Object files only: there are no 32-bit libraries to link with. Each one's compile command is
# run straight from the build tree, because through ninja an object of a test waits for the
# program it runs to be linked and the data set to be made. Unoptimised: the warnings are the same.
narrowing: setup
	cmake -S . -B $(NARROWING_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DRVX_NARROWING=ON -DRVX_WERROR=ON
	cd $(NARROWING_BUILD_DIR) && ninja -t commands -s $$(ninja -t targets all | sed -n 's/\.o: .*/.o/p') | \
	  xargs -d '\n' -n 1 -P $(JOBS) sh -c

# Its own build tree: everything in it is compiled with clang for the fuzzer.
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DRVX_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(JOBS)

soak: build
	RVX_SOAK_FRAMES=$(SOAK_FRAMES) $(BUILD_DIR)/tests/test_scenario --gtest_filter='Soak.*'
	RVX_SOAK_STARTS=$(SOAK_STARTS) $(BUILD_DIR)/tests/test_window --gtest_filter='BareDisplay.*'

bench: build
	@bench/report.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(NARROWING_BUILD_DIR) $(FUZZ_BUILD_DIR) $(WEB_BUILD_DIR)

# Emscripten's tools need Debian's acorn, which a node from elsewhere does not look for.
web web-test web-bench: export NODE_PATH = /usr/share/nodejs
# Online play in the page needs ENet's source, fetched once from Debian into the web build's
# folder; without it (no network) the page is built for play at one keyboard only.
web: build
	emcmake cmake -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRVX_WEB_DATA=$(abspath $(BUILD_DIR))/dist/data \
	  -DRVX_ENET_SOURCE=$$(scripts/fetch_source.sh enet trixie $(WEB_BUILD_DIR)/sources) $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

web-serve: web
	@echo "Serving the game on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD_DIR)/site

web-test: web
	RVX_WEB_BUILD=$(abspath $(WEB_BUILD_DIR)) RVX_NATIVE_BUILD=$(abspath $(BUILD_DIR)) \
	  node --test web/tests/

web-bench: web
	RVX_WEB_BUILD=$(abspath $(WEB_BUILD_DIR)) RVX_NATIVE_BUILD=$(abspath $(BUILD_DIR)) node bench/web/measure.mjs
	RVX_WEB_BUILD=$(abspath $(WEB_BUILD_DIR)) RVX_NATIVE_BUILD=$(abspath $(BUILD_DIR)) node bench/web/online.mjs

windows: build
	@scripts/setup.sh windows
	cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) \
	  -DRVX_WINDOWS_PREFIX=$$(scripts/build_windows_sdl2.sh $(WINDOWS_BUILD_DIR)) \
	  -DCMAKE_PREFIX_PATH=$(abspath $(WINDOWS_BUILD_DIR))/prefix \
	  -DRVX_NATIVE_BUILD=$(abspath $(BUILD_DIR)) \
	  -DRVX_ENET_SOURCE=$$(scripts/fetch_source.sh enet trixie $(WINDOWS_BUILD_DIR)/sources) \
	  -DRVX_SDL2_SOURCE=$$(scripts/fetch_source.sh libsdl2 bookworm $(WINDOWS_BUILD_DIR)/sources) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

windows-test: windows
	scripts/wine_prefix.sh $(WINDOWS_BUILD_DIR)/wineprefix
	RVX_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD_DIR)) RVX_WEB_BUILD=$(abspath $(WEB_BUILD_DIR)) \
	  RVX_NATIVE_BUILD=$(abspath $(BUILD_DIR)) NODE_PATH=/usr/share/nodejs node --test --test-concurrency=1 tests/windows/

windows-bench: windows
	scripts/wine_prefix.sh $(WINDOWS_BUILD_DIR)/wineprefix
	RVX_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD_DIR)) RVX_WEB_BUILD=$(abspath $(WEB_BUILD_DIR)) \
	  RVX_NATIVE_BUILD=$(abspath $(BUILD_DIR)) NODE_PATH=/usr/share/nodejs node bench/windows/measure.mjs
