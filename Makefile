BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
RELEASE = $(BUILD)/release

.PHONY: all build test test-sanitize test-clang run bench fuzz release install package clean

all: build

# $(call configure,DIR,PRESET): cmake's configure step with a preset of
# CMakePresets.json into DIR, quiet unless it fails, then with all it said
# (the missing package's name among it).
configure = mkdir -p $(1) && cmake --preset $(2) -B $(1) >$(1)/configure.log 2>&1 || \
  { cat $(1)/configure.log; echo "make: cmake could not configure $(1) (log: $(1)/configure.log)"; exit 1; }
# $(call packages,GROUP...): the groups' packages of .ci/packages, installed
# when missing.
packages = .ci/install-packages $(1)

build:
	@$(call configure,$(BUILD),dev)
	cmake --build $(BUILD) -j $(JOBS)

test:
	@$(call packages,run test)
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE release

# The whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build of its own: any report fails its test.
SANITIZE_BUILD ?= build-sanitize
test-sanitize:
	@$(call configure,$(SANITIZE_BUILD),sanitize)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE release

# make test's tests built with clang in a tree of their own (-O1 and no
# debug information, for a short build), so the kit and its tests keep
# compiling with both compilers.
CLANG_BUILD ?= $(BUILD)/clang
test-clang:
	@$(call packages,run test clang)
	@$(call configure,$(CLANG_BUILD),clang)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS) -LE release

# The release tests (ctest label release), which make test and make
# test-sanitize skip: the trees that build, install and package the kit and
# the door, and the soak, SOAK_CALLERS callers at once on one wall for
# SOAK_SECONDS against $(BUILD)/scrawlx, printing its figures.
SOAK_SECONDS ?= 180
SOAK_CALLERS ?= 30
.PHONY: test-release
test-release:
	@$(call packages,run test release)
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && SCRAWLX_RELEASE_TESTS=1 SOAK_SECONDS=$(SOAK_SECONDS) SOAK_CALLERS=$(SOAK_CALLERS) \
	  ctest --output-on-failure --verbose -L release -j $(JOBS)

# A local session on the bundled demo files, in a working directory under
# build/ so the checkout stays clean. The door alone is built, without the
# tests and what they need, in a tree of its own.
DOOR = $(BUILD)/door
run:
	@$(call packages,run)
	@$(call configure,$(DOOR),door)
	cmake --build $(DOOR) -j $(JOBS) --target scrawlx
	mkdir -p $(BUILD)/run
	cp -n demo/* $(BUILD)/run/ 2>/dev/null || true
	cd $(BUILD)/run && ../door/scrawlx scrawlx.cfg /L

# The benchmarks time the kit as a release builds it (-O3), in a build of
# their own.
BENCH = $(BUILD)/benchmarks
bench:
	@$(call configure,$(BENCH),bench)
	cmake --build $(BENCH) -j $(JOBS) --target bench-interpreter bench-call bench-send bench-echo bench-posts
	$(BENCH)/bench-interpreter
	$(BENCH)/bench-call
	$(BENCH)/bench-send
	$(BENCH)/bench-echo
	$(BENCH)/bench-posts

# Both fuzzers, each for FUZZ_SECONDS: the interpreter's, and the whole
# dialogue's. FUZZ_JOBS above 1 runs that many processes of each side by
# side (their logs are $(BUILD)/fuzz/log-*/fuzz-N.log). Corpora grow under $(BUILD)/fuzz, and a
# finding is written there as crash-*, timeout-* or oom-*; a dialogue input
# taking over 10 s is a finding.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_DIR = $(abspath $(BUILD))/fuzz
FUZZ_PARALLEL = $(if $(filter-out 1,$(FUZZ_JOBS)),-jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS))
fuzz:
	@# A tree configured from fuzz/ alone, as it once was, is configured afresh (its corpora kept).
	@grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$$' $(FUZZ_DIR)/CMakeCache.txt && \
	  rm -rf $(FUZZ_DIR)/CMakeCache.txt $(FUZZ_DIR)/CMakeFiles || true
	@$(call configure,$(FUZZ_DIR),fuzz)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz-interpreter fuzz-dialogue fuzz-jam
	mkdir -p $(FUZZ_DIR)/corpus $(FUZZ_DIR)/corpus-dialogue $(FUZZ_DIR)/log-interpreter $(FUZZ_DIR)/log-dialogue
	cd $(FUZZ_DIR)/log-interpreter && ../fuzz-interpreter -max_total_time=$(FUZZ_SECONDS) $(FUZZ_PARALLEL) \
	  -artifact_prefix=$(FUZZ_DIR)/ ../corpus $(CURDIR)/fuzz/seeds
	cd $(FUZZ_DIR)/log-dialogue && ../fuzz-dialogue -max_total_time=$(FUZZ_SECONDS) -timeout=10 $(FUZZ_PARALLEL) \
	  -artifact_prefix=$(FUZZ_DIR)/dialogue- ../corpus-dialogue $(CURDIR)/fuzz/seeds-dialogue
	# Then the JAM reader's, over any area's bytes.
	mkdir -p $(FUZZ_DIR)/corpus-jam $(FUZZ_DIR)/log-jam
	cd $(FUZZ_DIR)/log-jam && ../fuzz-jam -max_total_time=$(FUZZ_SECONDS) $(FUZZ_PARALLEL) \
	  -artifact_prefix=$(FUZZ_DIR)/jam- ../corpus-jam $(CURDIR)/fuzz/seeds-jam

# The door and the kit as a sysop installs them: a Release build without the
# tests, needing only a compiler, CMake, pkg-config and libtelnet-dev.
release:
	@$(call packages,run)
	@$(call configure,$(RELEASE),release)
	cmake --build $(RELEASE) -j $(JOBS)

# make install [PREFIX=/usr/local] [DESTDIR=...]
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)" --strip

# The Debian packages of the door (scrawlx) and of the kit (libzediraz2-3,
# libzediraz2-dev), built with Debian's hardening flags, in $(BUILD)/debs.
package:
	@$(call packages,run release)
	JOBS=$(JOBS) packaging/build-debs $(BUILD)/debs

clean:
	rm -rf $(BUILD)
