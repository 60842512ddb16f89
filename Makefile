# The commands a new user needs: `make demo`, `make install` and `make check`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build demo check test asan clean deps fuzz bench install release-check

all: build

# Every tool the build and the tests need; `build` needs only cmake and g++.
deps:
	@./tools/install-deps

# The program alone: no test library needed. Options set by an earlier
# configure of the folder (the tests, warnings as errors) are kept.
build:
	@./tools/install-deps program
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target qtv

# Installs the program into $(PREFIX)/bin, the documentation into
# $(PREFIX)/share/doc/qtv and the macro file tex/qtv.tex into
# $(PREFIX)/share/texmf/tex/generic/qtv; DESTDIR stages the whole tree.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Compiles every example score into examples/out/ (the .tex, and the .mid of
# the scores that ask for MIDI) and says what it wrote.
demo: build
	mkdir -p examples/out
	@set -e; for src in examples/*.qtv; do \
	    job=$$(basename $$src .qtv); \
	    rm -f examples/out/$$job.tex examples/out/$$job.mid; cp $$src examples/out/; \
	    (cd examples/out && ../../$(BUILD)/qtv $$job >/dev/null) || { echo "qtv stopped on $$src"; exit 1; }; \
	    for f in examples/out/$$job.tex examples/out/$$job.mid; do \
	        [ -f $$f ] && echo "Written: $$f"; \
	    done; \
	done; true

# The project's own checks build the tests and treat warnings as errors.
test: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQTV_TESTS=ON -DQTV_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQTV_SANITIZE=ON -DQTV_TESTS=ON -DQTV_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Every test, then every test again under the sanitizers.
check: test asan

# A Release build with g++ from a clean folder, warnings as errors, and the
# files `make install DESTDIR=...` lays out.
release-check:
	./tools/release-check

# Fuzzes the whole compile for FUZZ_SECONDS (default 300) on FUZZ_JOBS
# processes, seeded with the scores of fuzz/corpus/, the examples and the
# tests, with the notation's symbols as a dictionary; findings land in
# build-fuzz/findings/.
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 1
FUZZ_FLAGS ?=
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQTV_FUZZ=ON -DQTV_TESTS=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_compile
	mkdir -p build-fuzz/corpus build-fuzz/findings
	cp fuzz/corpus/*.qtv build-fuzz/corpus/
	cp examples/*.qtv build-fuzz/corpus/ 2>/dev/null || true
	find tests -name '*.qtv' -exec cp {} build-fuzz/corpus/ \; 2>/dev/null || true
	cd build-fuzz && ./fuzz_compile -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	    -max_len=8192 -dict=../fuzz/qtv.dict -artifact_prefix=findings/ \
	    $(if $(filter-out 1,$(FUZZ_JOBS)),-fork=$(FUZZ_JOBS)) $(FUZZ_FLAGS) corpus

# Times the compile of two large generated scores with hyperfine and reports
# the medians: the largest score the source store takes (about 1360 lines,
# four staves) to TeX, and the largest the MIDI buffers once took (about
# 1040 lines, with a MIDI command) to TeX and MIDI. Then qtv against
# abcm2ps on the same 1000 bars of two-staff music (bench/compare.sh): both
# ratios, compile and -o, and the peak memory of the largest sources.
# hyperfine and abcm2ps are installed from Debian's packages when missing.
bench: build
	@for tool in hyperfine abcm2ps; do command -v $$tool >/dev/null 2>&1 && continue; \
	    sudo=; [ "$$(id -u)" = 0 ] || sudo=sudo; \
	    $$sudo apt-get install -y -qq $$tool >/dev/null 2>&1 || \
	    { $$sudo apt-get update -qq && $$sudo apt-get install -y -qq $$tool >/dev/null; }; done
	@mkdir -p $(BUILD)/bench
	python3 bench/genscore.py > $(BUILD)/bench/bigscore.qtv
	python3 bench/genscore.py --midi > $(BUILD)/bench/bigmidi.qtv
	cd $(BUILD)/bench && ../qtv bigscore >/dev/null && ../qtv bigmidi >/dev/null && test -s bigmidi.mid
	cd $(BUILD)/bench && hyperfine --warmup 3 --min-runs 20 --export-json bench.json \
	    -n "TeX" "../qtv bigscore" -n "TeX and MIDI" "../qtv bigmidi"
	@cd $(BUILD)/bench && python3 -c "import json; \
	    [print('median %-12s %.1f ms' % (r['command'], 1000*r['median'])) for r in json.load(open('bench.json'))['results']]"
	bench/compare.sh $(BUILD)/qtv $(BUILD)/bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz examples/out
