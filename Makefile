# The two commands of the README: `make run` and `make test`.
# Both install what is missing, build, and generate the media first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

.PHONY: all deps build run test build-asan test-asan test-compat test-window bench fuzz clean install deb test-package \
	package-deps web play-web web-test-deps test-web bench-web \
	windows test-windows records-deps records test-records test-admin-page test-stats-pages bench-records test-board

all: build

deps:
	@sh scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The game reads Media/ and writes besttime.dat and screenshots in the folder it starts from.
run: build
	@sh scripts/run-game $(BUILD)/quorb

test: build
	@cd $(BUILD) && ctest $(CTEST_ARGS)

# The sanitizers' build on its own: CI builds it beside the first suites, which leave the
# processor idle while they wait for their servers and games. Unoptimised: at -O1 the drawn bot
# game's pictures came out other than the kept ones while its world stayed the same, which is
# still to be explained; until then the sanitizers check the build whose pictures agree.
ASAN_FLAGS = -g
build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORB_SANITIZE=ON -DQUORB_BENCH=OFF -DQUORB_RECORDS=OFF \
		-DCMAKE_C_FLAGS_DEBUG="$(ASAN_FLAGS)" -DCMAKE_CXX_FLAGS_DEBUG="$(ASAN_FLAGS)" \
		-DQUORB_MEDIA_DIR=$(CURDIR)/$(ASAN_BUILD)/Media >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer (the records
# server's suite runs on its own, in test-records).
test-asan: build-asan
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_ARGS)

# The whole suite again on sdl12-compat (SDL 1.2 over SDL 2, what most current distributions
# ship as SDL 1.2): the same build, with SDL 1.2 resolved from sdl12-compat's own folder.
SDL12_COMPAT_DIR ?= /usr/lib/$(shell gcc -print-multiarch)/sdl12-compat
test-compat: build
	@LD_LIBRARY_PATH=$(SDL12_COMPAT_DIR) ldd $(BUILD)/quorb | grep -q '$(SDL12_COMPAT_DIR)/libSDL-1.2' || \
		{ echo "test-compat: SDL 1.2 does not resolve to $(SDL12_COMPAT_DIR)" >&2; exit 1; }
	@cd $(BUILD) && LD_LIBRARY_PATH=$(SDL12_COMPAT_DIR) QUORB_EXPECT_SDL12=compat ctest $(CTEST_ARGS)

# A player's session in a real window under Xvfb, on the original SDL 1.2 and on sdl12-compat.
test-window: build
	@sh scripts/window-session original $(BUILD)
	@sh scripts/window-session compat $(BUILD)

# The board's desktop clients (quorb-replay submit, the game's sender) against a real records
# server on loopback, with runs the bot records.
test-board: build
	@sh tests/board/run $(BUILD)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$$b"; done; true

# Runs each libFuzzer program for FUZZ_SECONDS on a copy of the kept corpus (built with clang).
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DQUORB_FUZZ=ON -DQUORB_TESTS=OFF -DQUORB_BENCH=OFF \
		-DQUORB_MEDIA_DIR=$(CURDIR)/build-fuzz/Media >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz-map fuzz-besttime fuzz-masks fuzz-replay fuzz-mapfile fuzz-replaymap
	@for t in map besttime masks replay mapfile replaymap; do \
		mkdir -p build-fuzz/corpus/$$t && cp tests/fuzz-corpus/$$t/* build-fuzz/corpus/$$t/; \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp build-fuzz/fuzz-$$t -max_total_time=$(FUZZ_SECONDS) \
			-artifact_prefix=$(CURDIR)/build-fuzz/crash-$$t- $(CURDIR)/build-fuzz/corpus/$$t || exit 1; \
	done

# Installs under PREFIX (the launcher in games/, the game and its tools in lib/games/quorb,
# the media in share/games/quorb), staged under DESTDIR when given.
PREFIX  ?= /usr/local
DESTDIR ?=
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package-deps:
	@sh scripts/install-deps packaging

# The Debian packages, build/quorb_VERSION_ARCH.deb and build/quorb-records_VERSION_ARCH.deb,
# built in a tree of their own.
deb: package-deps
	@JOBS=$(JOBS) sh scripts/make-deb

# Builds and validates the packages, installs the game, plays it from its launcher under Xvfb and
# removes it; PACKAGE_CHECK=--sdl12-compat plays it on sdl12-compat. Then installs the records
# server, runs it as its unit would, backs it up, serves it through nginx, and purges it.
PACKAGE_CHECK ?=
test-package: deb
	@sh scripts/check-package $(PACKAGE_CHECK)
	@sh scripts/check-records-package

# Debian's source packages of the libraries the browser and Windows builds compile themselves,
# fetched once into one folder that both builds read.
SOURCES ?= build-src

# The browser build: the page in build-web/site/ and build-web/quorb-web.zip, and the autoplay
# tool for node in build-web/. SDL 1.2 comes from Debian's source package.
WEB_BUILD ?= build-web
# The records server the page sends runs to when it is not the one serving the page.
RECORDS_URL ?=
WEB_ENV    = NODE_PATH=/usr/share/nodejs

web:
	@sh scripts/install-deps web
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target media packaging-files
	@sh platform/common/fetch-source $(SOURCES) libsdl1.2 $(SOURCES)/sdl
	@$(WEB_ENV) emcmake cmake -S platform/web -B $(WEB_BUILD)/cmake -DCMAKE_BUILD_TYPE=Release \
		-DSDL_SOURCE_DIR=$(CURDIR)/$(SOURCES)/sdl -DQUORB_MEDIA_DIR=$(CURDIR)/Media \
		-DQUORB_ICON=$(CURDIR)/$(BUILD)/packaging/icons/32x32/apps/quorb.png -DQUORB_WEB_OUT=$(CURDIR)/$(WEB_BUILD) \
		-DQUORB_RECORDS_URL="$(RECORDS_URL)" >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD)/cmake -j $(JOBS)

play-web: web
	@echo "Quorb in the browser: http://127.0.0.1:8000/  (Ctrl+C stops it)"
	@cd $(WEB_BUILD)/site && python3 -m http.server 8000 --bind 127.0.0.1 >/dev/null

# The browser build in headless chromium: the page played as a player would, checked against the
# desktop game's own frames, and the same bot game in both builds. Chromium comes from Debian,
# the DevTools client from npm into $(WEB_BUILD)/tests (kept there, so a second run is offline).
WEB_TEST_ENV = NODE_PATH=$(CURDIR)/$(WEB_BUILD)/tests/node_modules

web-test-deps:
	@sh scripts/install-deps web-test
	@sh tests/web/install-modules $(WEB_BUILD)/tests

test-web: web build web-test-deps
	@$(WEB_TEST_ENV) node tests/web/test_web.js --site $(WEB_BUILD)/site --desktop $(BUILD) \
		--node-autoplay $(WEB_BUILD)/quorb-autoplay.js --node-replay $(WEB_BUILD)/quorb-replay.js \
		--work $(WEB_BUILD)/tests/run

# The browser's figures beside the desktop's, measured in one run (benchmarks, not tests).
bench-web: web build web-test-deps
	@$(WEB_ENV) emcmake cmake -S tests/web/bench -B $(WEB_BUILD)/bench-cmake -DCMAKE_BUILD_TYPE=Release \
		-DSDL_SOURCE_DIR=$(CURDIR)/$(SOURCES)/sdl -DQUORB_MEDIA_DIR=$(CURDIR)/Media \
		-DQUORB_BENCH_OUT=$(CURDIR)/$(WEB_BUILD)/bench >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD)/bench-cmake -j $(JOBS) --target worst_frame_timer
	@$(WEB_TEST_ENV) node tests/web/figures.js --site $(WEB_BUILD)/site --desktop $(BUILD) --bench $(WEB_BUILD)/bench

# The Windows build: build-win/quorb-windows.zip, cross-built with mingw-w64. SDL 1.2, SDL_mixer,
# libogg and libvorbis come from Debian's sources and are built once into build-win/libs.
WIN_BUILD ?= build-win
WIN_CMAKE  = cmake -S . -B $(WIN_BUILD)/cmake -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-toolchain.cmake \
	-DCMAKE_BUILD_TYPE=Release -DQUORB_BENCH=OFF -DQUORB_WINDOWS_LIBS=$(CURDIR)/$(WIN_BUILD)/libs \
	-DQUORB_MEDIA_DIR=$(CURDIR)/Media

windows:
	@sh scripts/install-deps windows
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target media quorb-autoplay
	@JOBS=$(JOBS) sh platform/windows/build-libs $(WIN_BUILD) $(SOURCES)
	@$(WIN_CMAKE) >/dev/null
	@cmake --build $(WIN_BUILD)/cmake -j $(JOBS)
	@sh platform/windows/make-zip $(WIN_BUILD)/cmake $(WIN_BUILD) Media $(SOURCES)

# The Windows build under Wine: the unit suite, the same bot game as the Linux build, the zip,
# and a player's session on an X server of its own (pictures in build-win/window-session/).
test-windows: windows
	@cmake --build $(BUILD) -j $(JOBS) --target quorb
	@JOBS=$(JOBS) sh platform/windows/test-windows $(WIN_BUILD) $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) $(WIN_BUILD) $(SOURCES)

# ---- Quorb Records, the server of verified best times (records/, docs/records-api.md).
RECORDS_PORT ?= 8080

records-deps:
	@sh scripts/install-deps records

# Builds the server and starts it on 127.0.0.1:$(RECORDS_PORT) with records.db in this folder: the
# board at /board, and the game page at /play/ once `make web` has built it.
records: records-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorb-records quorb-records-verify media
	@[ -d $(WEB_BUILD)/site ] || echo "records: no game page at /play/ (make web builds it)"
	@echo "Quorb Records: http://127.0.0.1:$(RECORDS_PORT)/board  (Ctrl+C stops it)"
	@$(BUILD)/quorb-records --listen 127.0.0.1:$(RECORDS_PORT) --db sqlite:records.db --media $(CURDIR) \
		$$([ -d $(WEB_BUILD)/site ] && echo --site $(WEB_BUILD)/site)

# The moderators' page of the records server in headless chromium (tests/records/admin_page.js).
test-admin-page: records-deps web-test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@JOBS=$(JOBS) RECORDS_CTEST_ARGS="-R none" sh tests/records/run $(BUILD) >/dev/null
	@$(WEB_TEST_ENV) node tests/records/admin_page.js --build $(BUILD) --media $(CURDIR) --work $(BUILD)/admin-page

# The figures' pages of the records server in headless chromium, scripts off (tests/records/stats_pages.js).
test-stats-pages: records-deps web-test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@JOBS=$(JOBS) RECORDS_CTEST_ARGS="-R none" sh tests/records/run $(BUILD) >/dev/null
	@$(WEB_TEST_ENV) node tests/records/stats_pages.js --build $(BUILD) --media $(CURDIR) --work $(BUILD)/stats-pages

# The server's suite on SQLite and on a PostgreSQL of its own (tests/records/run).
test-records: records-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@sh tests/records/run $(BUILD)

# The server's figures: board reads with 100,000 runs stored, submissions accepted a second,
# verifications a minute (benchmarks, not tests).
bench-records: records-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@sh tests/records/run $(BUILD) bench
