# Wraps CMake: `make` builds, `make check` builds and runs every test but
# the viewer suites, `make check-interop` runs those (tests/interop),
# `make bench` measures an optimised build on large sheets (bench/README.md).
BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
BENCH_BUILD ?= build-bench
BENCH_PAIRS ?= 11
# Parallel builds use the machine's processors: an unlimited -j can start
# more compilers than memory holds.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Release builds: optimised, without tests or tools.
RELEASE_BUILD ?= build-release
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DKISSCUT_TESTS=OFF -DKISSCUT_TOOLS=OFF
DIST ?= dist

.PHONY: all check check-interop clean demo example-sheet pictures install bench dist deb release

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# ctest names the tests it skipped; tests/skipped says why.
check: all
	ctest --test-dir $(BUILD) --output-on-failure -j 4 -LE interop; status=$$?; tests/skipped $(BUILD); exit $$status

# GIMP's KiSS cel loader reads every cel of the example set and of sheets
# drawn for the purpose, and GnomeKiss opens their configurations; each
# suite is skipped, and says why, without GIMP, GnomeKiss or libpng.
check-interop: all
	ctest --test-dir $(BUILD) -L interop --verbose

# Converts the example set in a copy inside the build tree, as is and with
# -O-, and lists the files each conversion wrote.
DEMO = $(BUILD)/demo
demo: all
	rm -rf $(DEMO) && mkdir -p $(DEMO)
	cp -r examples/doll $(DEMO)/doll
	cp -r examples/doll $(DEMO)/doll-fixed
	cd $(DEMO) && ../kisscut doll/SET.TXT
	cd $(DEMO) && ../kisscut -O- doll-fixed/SET.TXT
	@for set in doll doll-fixed; do \
	  echo "Written in $(DEMO)/$$set:"; \
	  for file in $(DEMO)/$$set/*; do \
	    case $${file##*/} in SET.TXT|SET-JA.TXT|SHEET.BMP) ;; *) printf '%8d  %s\n' $$(stat -c %s "$$file") "$${file##*/}";; esac; \
	  done; \
	done

# Draws the example sheet anew from examples/make_sheet.cpp.
example-sheet: all
	cmake --build $(BUILD) --target make_example_sheet
	$(BUILD)/make_example_sheet examples/doll/SHEET.BMP

# Renders the guide's pictures (docs/) from the example set and what
# kisscut makes of it, GnomeKiss's among them: the starter configuration
# and the set dressed in the page (tests/interop/arranged). netpbm crops GnomeKiss's screenshot: without it
# nothing is rendered, so no picture is left half made.
PICTURE_TOOLS = pngtopnm pnmcut pnmtopng
pictures: demo
	@for tool in $(PICTURE_TOOLS); do \
	  command -v $$tool >/dev/null || { echo "make pictures needs $$tool (Debian's netpbm)" >&2; exit 1; }; \
	done
	mkdir -p docs/cels
	$(BUILD)/celpng sheet examples/doll/SHEET.BMP docs/sheet.png --scale 3
	$(BUILD)/celpng sheet examples/doll/SHEET.BMP docs/pair.png --scale 5 --crop 68,2,110,51 \
	  --mark 71,5 --mark 72,5 --mark 127,5 --mark 128,5
	$(BUILD)/celpng sheet examples/doll/SHEET.BMP docs/corner.png --scale 16 --crop 68,2,9,7 \
	  --mark 71,5 --mark 72,5
	for cel in $(DEMO)/doll/*.Cel; do \
	  name=$${cel##*/}; \
	  $(BUILD)/celpng cel $$cel $(DEMO)/doll/DOLL.Kcf docs/cels/$${name%.Cel}.png --scale 3; \
	done
	$(BUILD)/celpng cel $(DEMO)/doll-fixed/HAT.Cel $(DEMO)/doll-fixed/DOLL.Kcf docs/cels/HAT-fixed.png --scale 3
	$(BUILD)/tests/interop/kisscut_viewer_tests --gtest_filter='*/ExampleSet:*.SetArrangedInThePage*'
	for shot in ExampleSet:gnomekiss Arranged-set0:gnomekiss-dressed; do \
	  pngtopnm $(BUILD)/tests/interop/screens/$${shot%:*}.png | pnmcut -left 0 -top 0 -width 480 -height 210 | \
	    pnmtopng -compression 9 > docs/$${shot#*:}.png.tmp && mv docs/$${shot#*:}.png.tmp docs/$${shot#*:}.png || exit 1; \
	done

# Installs kisscut, its manual page and its copyright file below PREFIX (and
# DESTDIR): a release build of only what is installed, stripped.
install:
	cmake -S . -B $(RELEASE_BUILD) $(RELEASE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

# Release products in $(DIST)/: the source tarball and the Debian package.
dist:
	cmake -S . -B $(RELEASE_BUILD) $(RELEASE_FLAGS)
	mkdir -p $(DIST)
	cd $(RELEASE_BUILD) && cpack --config CPackSourceConfig.cmake -B "$(CURDIR)/$(DIST)"
	rm -rf $(DIST)/_CPack_Packages

deb:
	cmake -S . -B $(RELEASE_BUILD) $(RELEASE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	mkdir -p $(DIST)
	cd $(RELEASE_BUILD) && cpack -G DEB -B "$(CURDIR)/$(DIST)"
	rm -rf $(DIST)/_CPack_Packages

# Builds every release product and checks them (tests/release/check).
release: dist deb windows-zip web-zip
	DIST=$(DIST) tests/release/check

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(DIST) $(WINDOWS_BUILD) $(WASM_BUILD) $(WEB)

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKISSCUT_BENCH=ON -DKISSCUT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/benchrun $(BENCH_BUILD)/kisscut $(BENCH_BUILD)/sheets $(BENCH_PAIRS)
	$(BENCH_BUILD)/bench/pixel_passes

# `make sanitize` runs every test with AddressSanitizer and
# UndefinedBehaviorSanitizer; `make fuzz` runs each fuzz target for
# FUZZ_SECONDS (clang needed).
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
# The targets run, all of them when empty (fuzz/run names them).
FUZZ_TARGETS ?=

.PHONY: sanitize fuzz

sanitize:
	$(MAKE) check BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS=-DKISSCUT_SANITIZE=ON

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DKISSCUT_FUZZ=ON -DKISSCUT_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# `make windows` cross-compiles kisscut.exe for Windows into WINDOWS_BUILD;
# `make check-windows` runs its tests there under wine (docs/guide.md,
# "kisscut on Windows").
WINDOWS_BUILD ?= build-windows

.PHONY: windows check-windows windows-zip

windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_BUILD) -j2

# $(DIST)/kisscut-VERSION-win64.zip: kisscut.exe, README.txt, LICENSE.txt and
# the example set.
windows-zip: windows
	mkdir -p $(DIST)
	cd $(WINDOWS_BUILD) && cpack -G ZIP -B "$(CURDIR)/$(DIST)"
	rm -rf $(DIST)/_CPack_Packages

# Two kinds of test: those of the Windows host layer, cross-built, and the
# end-to-end tests of the Linux build with every run started as kisscut.exe
# under wine, less those in tests/windows/excluded-tests.txt. One wine server
# serves the whole check: started before the tests (the prefix made first),
# ended after them. A server that ends between two runs, as it does by
# itself when no program is left, can be met by the next run as it goes and
# refuse it. Even so wine now and then fails to start a program: a test of
# the layer is run up to three times, and a run of kisscut.exe that wine
# could not start is started again (tests/support.cpp).
WINDOWS_EXCLUDED = $(shell sed -e 's/[[:space:]]*\#.*//' -e '/^$$/d' tests/windows/excluded-tests.txt | paste -sd: -)
WINE_SERVER = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix wineserver

check-windows: windows all
	$(WINDOWS_BUILD)/wine-run cmd /c exit
	$(WINE_SERVER) -p; \
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j2 --repeat until-pass:3 && \
	KISSCUT_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) $(BUILD)/tests/kisscut_tests --gtest_filter=-$(WINDOWS_EXCLUDED); \
	status=$$?; $(WINE_SERVER) -k; exit $$status

# `make web` builds the web page into WEB, a folder any static web server
# serves: the conversion compiled to WebAssembly (in WASM_BUILD, with
# cmake/wasm32-wasi.cmake), the page's files and the zip library, which npm
# installs into web/node_modules from web/package-lock.json. `make
# check-web` drives the page in headless Chromium and compares what it gives
# with what the program of BUILD gives (web/tests); its screenshots go to
# WASM_BUILD/screens.
WASM_BUILD ?= build-wasm
WEB ?= build-web
WEB_TESTS ?= web/tests/*.test.mjs

.PHONY: web check-web web-zip bench-web web-picture interop-fixture

# No package's install script runs. The page ships the zip library alone:
# `make web` installs it without the test tools (the devDependencies), and
# any install since the lock file changed serves it; `make check-web`
# installs the test tools too, and marks that it has (every npm ci empties
# node_modules first, the mark with it).
NPM_CI = npm ci --prefix web --ignore-scripts --no-audit --no-fund
WEB_TOOLS = web/node_modules/.kisscut-test-tools

web/node_modules/.package-lock.json: web/package-lock.json
	$(NPM_CI) --omit=dev

$(WEB_TOOLS): web/package-lock.json
	$(NPM_CI)
	touch $@

web: web/node_modules/.package-lock.json
	cmake -S . -B $(WASM_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DKISSCUT_WEB_DIR=$(abspath $(WEB))
	cmake --build $(WASM_BUILD) -j4

# The page is built once the test tools are in, so that the two installs
# never run at once (and the same for bench-web).
check-web: $(WEB_TOOLS) all
	$(MAKE) web
	cmake --build $(BUILD) --target drawsheet
	KISSCUT_WEB=$(abspath $(WEB)) KISSCUT_NATIVE=$(abspath $(BUILD)) KISSCUT_SCREENS=$(abspath $(WASM_BUILD))/screens \
	  node --test --test-concurrency=1 $(WEB_TESTS)

# The page's speed in headless Chromium beside the native core's on the
# typical benchmark sheet in memory, and its playfield's redraw while an
# object is dragged (bench/README.md).
bench-web: $(WEB_TOOLS)
	$(MAKE) web
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKISSCUT_BENCH=ON -DKISSCUT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j4 --target sheets pixel_passes
	node bench/web_page.mjs $(WEB) $(BENCH_BUILD)/sheets/typical $(BENCH_BUILD)/bench/pixel_passes
	node bench/web_playfield.mjs $(WEB) examples/doll

# The guide's pictures of the page: the test's screenshot of the example set
# converted with a configuration, in English, and of the doll it dressed on
# the playfield (web/tests/arranged.test.mjs), at 2×.
web-picture: check-web
	pngtopnm $(WASM_BUILD)/screens/ExampleSetConfiguration-en-US.png | pnmscale 0.6 | pnmtopng -compression 9 > docs/web.png
	pngtopnm $(WASM_BUILD)/screens/Dressed-en-US.png | pnmtopng -compression 9 > docs/playfield.png

# The example set as the page's test dresses it, the set the viewer suite
# opens (tests/interop/arranged): written anew after a change of the page
# changes what it gives, which `make check-web` otherwise fails on.
interop-fixture:
	$(MAKE) check-web WEB_TESTS=web/tests/arranged.test.mjs KISSCUT_WRITE_FIXTURE=1

# $(DIST)/kisscut-VERSION-web.zip: the folder WEB, as it is served.
web-zip: web
	mkdir -p $(DIST)
	cd $(WASM_BUILD) && cpack -G ZIP -B "$(CURDIR)/$(DIST)"
	rm -rf $(DIST)/_CPack_Packages
