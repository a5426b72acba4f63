# Builds, tests and demo of the QIV-72 remote control.
#   make test   builds everything (native and Windows) and runs every test
#   make demo   runs the program under Wine against the simulated unit
#   make screenshots  photographs the program (Wine) and the web app (Chromium) into docs/
#   make run-unit  runs the program under Wine against a real unit (QIV_TTY, QIV_COM)
#   make bench  builds optimised and runs the benchmarks (and the drawing
#               cost per frame, counted: bench/panel_frames.cpp)
#   make bench-live  measures the live program under Wine (CPU, click to wire, a held drag,
#                    the web remote with ten live clients)
#   make bench-remote  measures qiv72ctl serve (latencies, CPU per client)
#   make soak-remote   ten serve clients over a faulty line for an hour
#   make fuzz   runs every fuzz target for FUZZ_SECONDS (default 300) each
#   make install  puts qiv72ctl, its manual page and bash completion under PREFIX (/usr/local)
#   make e2e-repeat  runs the end-to-end tests E2E_RUNS times (default 10)
#                    under the load of the native tests
SHELL := /bin/bash
.DEFAULT_GOAL := test

JOBS ?= $(shell nproc)
NATIVE := build/native
WIN := build/win
BENCH := build/bench
RELEASE := build/release
PREFIX ?= /usr/local
FUZZ := build/fuzz
FUZZ_TARGETS := frame_receiver_fuzz frame_decoder_fuzz sim_host_fuzz setup_file_fuzz settings_file_fuzz capture_file_fuzz \
  ctl_value_fuzz ctl_options_fuzz telnet_codec_fuzz remote_access_fuzz serve_api_fuzz panel_query_fuzz osc_packet_fuzz
FUZZ_SECONDS ?= 300
SMOKE_SECONDS ?= 20
E2E_RUNS ?= 10

NATIVE_PKGS := g++ cmake make pkg-config python3 googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libboost1.81-dev \
  libqrcodegencpp-dev libavahi-client-dev libssl-dev openssl
# Both programs serve the web remote, which needs the POSIX-thread compiler
# (std::mutex), and the header-only Boost and nlohmann-json of the native build.
WIN_PKGS := g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libboost1.81-dev nlohmann-json3-dev
# The program under Wine and Xvfb: end-to-end tests and the demo (fonts-wine
# brings Marlett, which Wine draws the caption buttons with).
E2E_PKGS := wine64 fonts-wine xvfb xdotool imagemagick socat python3 libx11-6 libxtst6 util-linux
FUZZ_PKGS := clang-14 libclang-rt-14-dev
# qiv72ctl through a serial device server: Debian's ser2net in front of
# the simulated unit.
NET_PKGS := ser2net
# qiv72ctl serve --osc against an OSC implementation of its own: liblo's
# oscsend and oscdump.
OSC_PKGS := liblo-tools
# The Windows download and installer (make dist) and their tests: wixl
# builds the MSI, msibuild (msitools) adds what wixl cannot say.
DIST_PKGS := zip unzip wixl msitools
# The web app's tests: Debian's Chromium driven by playwright-core from the
# npm registry (tests/web/package-lock.json; it downloads no browser). Node
# and npm come from Debian unless a Node is there already.
WEB_PKGS := chromium
WEB_TESTS := tests/web

.PHONY: run-unit test demo screenshots bench bench-live bench-ctl bench-remote soak-remote e2e-repeat install deps native win dist fuzz-build fuzz fuzz-smoke fuzz-seeds clean

# Installs what a fresh Debian 12 lacks, and nothing when all is there.
deps:
	@missing=""; for p in $(NATIVE_PKGS) $(WIN_PKGS) $(E2E_PKGS) $(FUZZ_PKGS) $(DIST_PKGS) $(NET_PKGS) $(OSC_PKGS) $(WEB_PKGS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v node >/dev/null && command -v npm >/dev/null || missing="$$missing nodejs npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
	@# Installed again only when the lock file changed since the last time.
	@cmp -s $(WEB_TESTS)/package-lock.json $(WEB_TESTS)/node_modules/.installed-lock 2>/dev/null || \
	  (cd $(WEB_TESTS) && npm ci --ignore-scripts --no-audit --no-fund && cp package-lock.json node_modules/.installed-lock)

native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug -DQIV_SANITIZE=ON
	cmake --build $(NATIVE) -j $(JOBS)

win: deps
	@# A build folder made with the Win32-thread compiler cannot change its
	@# compiler: it is configured afresh.
	@if ls $(WIN)/CMakeFiles/*/CMakeCXXCompiler.cmake >/dev/null 2>&1 && \
	  ! grep -qs 'CMAKE_CXX_COMPILER ".*-posix"' $(WIN)/CMakeFiles/*/CMakeCXXCompiler.cmake; then \
	  rm -rf $(WIN)/CMakeCache.txt $(WIN)/CMakeFiles; fi
	cmake -S . -B $(WIN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake
	cmake --build $(WIN) -j $(JOBS)

test: native win fuzz-build dist
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# The Windows download: build/dist/qiv72rc-<VERSION>-win64.zip with the
# program, the command-line tool, a short user's guide, the release notes
# (CHANGELOG.md as CHANGES.txt), the license and one example setup file per
# function written by the program's own writer (tools/dist). Text files get
# Windows line ends, the guide and the notes a UTF-8 mark for older
# Notepads. The same folder becomes the installer
# build/dist/qiv72rc-<VERSION>-win64.msi (dist/qiv72rc.wxs, tools/dist/make_msi.sh).
VERSION := $(shell cat VERSION)
DIST := build/dist
DIST_NAME := qiv72rc-$(VERSION)-win64
dist: native win
	rm -rf $(DIST)/$(DIST_NAME) $(DIST)/$(DIST_NAME).zip $(DIST)/$(DIST_NAME).msi
	mkdir -p $(DIST)/$(DIST_NAME)/examples
	cp $(WIN)/bin/qiv72rc.exe $(WIN)/bin/qiv72ctl.exe $(DIST)/$(DIST_NAME)/
	{ printf '\357\273\277'; sed 's/$$/\r/' dist/README.txt; } >$(DIST)/$(DIST_NAME)/README.txt
	{ printf '\357\273\277'; sed 's/$$/\r/' CHANGELOG.md; } >$(DIST)/$(DIST_NAME)/CHANGES.txt
	sed 's/$$/\r/' LICENSE >$(DIST)/$(DIST_NAME)/LICENSE.txt
	$(NATIVE)/bin/qiv72examples $(DIST)/$(DIST_NAME)/examples
	cd $(DIST) && zip -q -X -r $(DIST_NAME).zip $(DIST_NAME)
	bash tools/dist/make_msi.sh $(VERSION) $(DIST)/$(DIST_NAME) $(DIST)/$(DIST_NAME).msi
	@echo "$(DIST)/$(DIST_NAME).zip"
	@echo "$(DIST)/$(DIST_NAME).msi"

fuzz-build: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIV_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS)

# Replays the kept corpora and regressions, then fuzzes each target briefly
# into a scratch corpus under build/ (the kept corpora stay as they are).
fuzz-smoke: fuzz-build
	@set -eo pipefail; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/work/$$t $(FUZZ)/artifacts; \
	  echo "== $$t: replaying fuzz/corpus/$$t and fuzz/regressions/$$t"; \
	  $(FUZZ)/bin/$$t -runs=0 fuzz/corpus/$$t fuzz/regressions/$$t 2>&1 | tail -n 2; \
	  echo "== $$t: fuzzing $(SMOKE_SECONDS) s"; \
	  $(FUZZ)/bin/$$t -max_total_time=$(SMOKE_SECONDS) -rss_limit_mb=2048 -print_final_stats=0 \
	    -artifact_prefix=$(FUZZ)/artifacts/$$t- $(FUZZ)/work/$$t fuzz/corpus/$$t 2>&1 | tail -n 1; \
	done; echo "fuzz: $(words $(FUZZ_TARGETS)) passed, 0 failed"

fuzz: fuzz-build
	@set -eo pipefail; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/work/$$t $(FUZZ)/artifacts; \
	  $(FUZZ)/bin/$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ)/artifacts/$$t- $(FUZZ)/work/$$t fuzz/corpus/$$t; \
	done

# Rewrites the kept seed corpora from frames the unit side builds.
fuzz-seeds: fuzz-build
	$(FUZZ)/bin/fuzz_seed_writer fuzz/corpus

bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH) -j $(JOBS) --target frame_bench panel_frames
	$(BENCH)/bin/frame_bench
	$(BENCH)/bin/panel_frames

# qiv72ctl unsanitized and optimised, with its manual page. DESTDIR works
# as usual for packaging.
install: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target qiv72ctl
	install -D -m 0755 $(RELEASE)/bin/qiv72ctl $(DESTDIR)$(PREFIX)/bin/qiv72ctl
	mkdir -p $(DESTDIR)$(PREFIX)/share/man/man1
	sed 's/@VERSION@/$(VERSION)/' ctl/qiv72ctl.1 >$(DESTDIR)$(PREFIX)/share/man/man1/qiv72ctl.1
	chmod 0644 $(DESTDIR)$(PREFIX)/share/man/man1/qiv72ctl.1
	install -D -m 0644 ctl/qiv72ctl.bash $(DESTDIR)$(PREFIX)/share/bash-completion/completions/qiv72ctl

# qiv72ctl against qiv72sim at wire pace: put of 48 differing Dual Mono
# values and status, timed (bench/ctl_bench.sh). Not part of `make test`.
bench-ctl: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target qiv72ctl qiv72sim
	bash bench/ctl_bench.sh $(RELEASE)/bin/qiv72ctl $(RELEASE)/bin/qiv72sim

# qiv72ctl serve against qiv72sim at wire pace, optimised: meter and edit
# latency, the server's CPU with 1, 10 and 100 reading clients and its
# memory per client (bench/remote_bench.cpp). Not part of `make test`.
bench-remote: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target qiv72ctl qiv72sim remote_bench
	$(RELEASE)/bin/remote_bench $(RELEASE)/bin/qiv72ctl $(RELEASE)/bin/qiv72sim
	@# The web app's panel view in Chromium: meters to the page, a tap to the unit, the page's CPU.
	node bench/web_page_bench.mjs $(RELEASE)/bin/qiv72ctl $(RELEASE)/bin/qiv72sim

# The soak of qiv72ctl serve (ten clients over a faulty line) for an hour
# instead of the two minutes of `make test`.
soak-remote: native
	QIV_SOAK_SECONDS=3600 $(NATIVE)/bin/serve_soak_test

# The live program under Wine against the simulated unit at wire pace in the
# Analyser function: its CPU use over 30 s and the time from a click to its
# host frame at the unit (bench/live_analyser.sh); a pulled USB adapter
# (bench/live_reconnect.sh); a drag held for 10 s in Dual Mono, answered
# frame by frame (bench/live_drag.sh; DRAG_BUILDS="name=dir ..." compares
# builds). Not part of `make test`.
bench-live: native win
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  QIV_E2E_DIR=$(CURDIR)/$(NATIVE)/e2e bash bench/live_analyser.sh
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  QIV_E2E_DIR=$(CURDIR)/$(NATIVE)/e2e bash bench/live_reconnect.sh
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  QIV_E2E_DIR=$(CURDIR)/$(NATIVE)/e2e bash bench/live_drag.sh
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  QIV_E2E_DIR=$(CURDIR)/$(NATIVE)/e2e bash bench/live_webremote.sh

# The end-to-end tests E2E_RUNS times in a row while the native tests keep
# every core busy, as in a full `make test`: the passes per run and the
# slowest wait of each test (tools/e2e/repeat.sh). Not part of `make test`.
e2e-repeat: native win dist
	bash tools/e2e/repeat.sh $(NATIVE) $(E2E_RUNS)

# Runs qiv72rc.exe under Wine against the simulated unit (tools/e2e/demo.sh):
# on $$DISPLAY when there is one, else a short tour under Xvfb that leaves
# screenshots in build/demo/.
demo: native win
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  QIV_E2E_DIR=$(CURDIR)/build/demo bash tools/e2e/demo.sh

# Every picture in docs/: the program under Wine and Xvfb against the
# simulated unit (tools/screenshots/wine_shots.sh, with the end-to-end
# harness) and the web app in headless Chromium against serve
# (tools/screenshots/web_shots.mjs). Commit the images it writes.
screenshots: native win
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  QIV_E2E_DIR=$(CURDIR)/build/screenshots bash tools/screenshots/wine_shots.sh docs
	QIV72CTL=$(CURDIR)/$(NATIVE)/bin/qiv72ctl QIV72SIM=$(CURDIR)/$(NATIVE)/bin/qiv72sim \
	  node tools/screenshots/web_shots.mjs docs

# Runs qiv72rc.exe under Wine on this desktop against a real unit on a
# serial port of this machine: make run-unit QIV_TTY=/dev/ttyUSB0 QIV_COM=5
run-unit: win
	QIV_ROOT=$(CURDIR) QIV_WIN_BIN=$(CURDIR)/$(WIN)/bin QIV_SIM=/bin/true \
	  QIV_E2E_DIR=$(CURDIR)/build/unit QIV_TTY=$(QIV_TTY) QIV_COM=$(QIV_COM) bash tools/e2e/run_unit.sh

clean:
	rm -rf build
