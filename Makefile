# The commands a newcomer needs: make run, make check (the quick loop: normal build and its
# tests), make test (the full gate), make bench, make fuzz.
JOBS    ?= $(shell nproc)
BUILD   ?= build
ASAN    ?= build-asan
FUZZB   ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX  ?= /usr/local

.PHONY: all bootstrap build asan run check test tidy format bench fuzz fuzz-build clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAGIVOX_SANITIZE=ON

$(FUZZB)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZB) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGIVOX_FUZZ=ON

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

asan: bootstrap $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

# Only the two programs are built, not the tests.
run: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target pagivox pagivox-tool
	@scripts/run-demo $(BUILD)

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test: build asan fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	@scripts/run-fuzzers $(FUZZB) $(FUZZ_SECONDS)
	@scripts/check-packaging $(BUILD)
	@scripts/run-clang-tidy $(BUILD)
	@scripts/check-format

# clang-tidy (the checks of .clang-tidy) on the layers without Qt.
tidy: build
	@scripts/run-clang-tidy $(BUILD)

# Formats every C++ file by the .clang-format at the root.
format: bootstrap
	@scripts/check-format --fix

bench: build
	@scripts/run-benchmarks $(BUILD)

fuzz-build: bootstrap $(FUZZB)/build.ninja
	cmake --build $(FUZZB) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@scripts/run-fuzzers $(FUZZB) $(FUZZ_SECONDS)

# Installs both programs (stripped), the desktop entry and AppStream data, icon, mime type, manual
# pages, shell completion, licence, changelog and demo book under PREFIX (DESTDIR, when set, is
# put in front as usual).
.PHONY: install package
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package (installs under /usr), written into $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZB)
