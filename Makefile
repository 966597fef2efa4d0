# Thin wrapper around CMake. `make` builds everything and runs nothing.
JOBS    ?= $(shell nproc)
# The terminal tests spend most of their time waiting for the program's screens in
# tmux: ctest runs two more tests than there are cores, to keep the cores busy meanwhile.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))
GEN     := -G Ninja
BUILD   := build
ASAN    := build-asan
FUZZ    := build-fuzz
FUZZ_SECONDS ?= 20
PREFIX  ?= /usr/local

.PHONY: all build asan fuzz test test-release test-asan test-fuzz bench run soak clean deps install package

all: build asan

deps:
	@scripts/deps.sh build

$(BUILD)/build.ninja:
	@scripts/deps.sh build
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Release

$(ASAN)/build.ninja:
	@scripts/deps.sh build
	cmake -S . -B $(ASAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG='-O1 -g1' -DKOVA_SANITIZE=ON

# Line tables are all the debug information a finding's stack trace needs.
$(FUZZ)/build.ninja:
	cmake -S . -B $(FUZZ) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO='-O2 -gline-tables-only -DNDEBUG'

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

asan: $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

fuzz: $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

test:
	@scripts/deps.sh test
	$(MAKE) test-release test-asan test-fuzz

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS) --timeout 600

test-asan: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(TEST_JOBS) --timeout 900 -LE slow

# Short runs of every fuzz target over its seed corpus.
test-fuzz: fuzz
	cd $(FUZZ) && FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --output-on-failure -j $(JOBS)

bench:
	@scripts/deps.sh bench
	$(MAKE) build
	scripts/bench.sh $(BUILD)

# Long runs started by hand: fuzzing for FUZZ_SECONDS per target, then the station
# tests at four times their size and the fault tests with twenty times the kill rounds.
soak:
	$(MAKE) test-fuzz FUZZ_SECONDS=$${FUZZ_SECONDS:-600}
	$(MAKE) build
	cmake --build $(BUILD) --target soak_stations
	cmake --build $(BUILD) --target soak_faults

# Starts the program in ./data (created when missing): a first run there creates
# the tables with their sample records and builds the indexes.
run: build
	mkdir -p data
	cd data && ../$(BUILD)/kovalog

# Installs the Release build under PREFIX (default /usr/local), staged under DESTDIR
# when it is set: make install DESTDIR=/tmp/stage PREFIX=/usr
install: build
	scripts/install.sh $(BUILD) $(PREFIX)

# A Debian package of the Release build (build/kovalog_*.deb), made by CPack.
package: build
	@scripts/deps.sh package
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)
