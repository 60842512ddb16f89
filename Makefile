# The two commands a new user needs: `make demo` and `make check`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo check test asan clean deps fuzz

all: build

deps:
	@./tools/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Compiles the bundled example score into examples/out/.
demo: build
	mkdir -p examples/out
	cp examples/minuet.qtv examples/out/
	cd examples/out && ../../$(BUILD)/qtv minuet
	@ls examples/out/minuet.* | sed "s/^/Written: /"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQTV_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Every test, then every test again under the sanitizers.
check: test asan

# Fuzzes the whole compile for FUZZ_SECONDS (default 300), seeded with the
# example and test scores; findings land in build-fuzz/findings/.
FUZZ_SECONDS ?= 300
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQTV_FUZZ=ON -DQTV_TESTS=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_compile
	mkdir -p build-fuzz/corpus build-fuzz/findings
	cp examples/*.qtv build-fuzz/corpus/ 2>/dev/null || true
	find tests -name '*.qtv' -exec cp {} build-fuzz/corpus/ \; 2>/dev/null || true
	cd build-fuzz && ./fuzz_compile -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	    -max_len=8192 -artifact_prefix=findings/ corpus

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz examples/out
