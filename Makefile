BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test run bench fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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

clean:
	rm -rf $(BUILD)
