BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
RELEASE = $(BUILD)/release

.PHONY: all build test run bench fuzz release install package clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A local session on the bundled demo files, in a working directory under
# build/ so the checkout stays clean.
run: build
	mkdir -p $(BUILD)/run
	cp -n demo/* $(BUILD)/run/ 2>/dev/null || true
	cd $(BUILD)/run && ../scrawlx scrawlx.cfg /L

bench: build
	@if [ -x $(BUILD)/bench-interpreter ]; then $(BUILD)/bench-interpreter; fi
	@if [ -x $(BUILD)/bench-call ]; then $(BUILD)/bench-call; fi

FUZZ_SECONDS ?= 60
fuzz:
	cmake -S fuzz -B $(BUILD)/fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	mkdir -p $(BUILD)/fuzz/corpus
	$(BUILD)/fuzz/fuzz-interpreter -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD)/fuzz/ \
	  $(BUILD)/fuzz/corpus fuzz/seeds

# The door and the kit as a sysop installs them: a Release build without the
# tests, needing only a compiler, CMake, pkg-config and libtelnet-dev.
release:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

# make install [PREFIX=/usr/local] [DESTDIR=...]
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)" --strip

# The Debian package of the door, in $(RELEASE).
package: release
	cd $(RELEASE) && cpack -G DEB

clean:
	rm -rf $(BUILD)
