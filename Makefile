# Top-level commands. `make demo` and `make test` set up a fresh Debian machine first.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
ASAN_BUILD ?= build-asan
FUZZ_RUNS ?= 20000
JOBS ?= $(shell nproc)
# make install: below PREFIX, staged below DESTDIR when it is set (as for a package build).
PREFIX ?= /usr/local
DESTDIR ?=
# Warnings are errors in every build here; `make build WERROR=OFF` turns that off.
WERROR ?= ON

.PHONY: setup build demo install deb test unit asan fuzz bench clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DFENDO_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./scripts/demo.sh $(BUILD)

# The programs, their manual pages and the examples; the programs are stripped.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# A Debian package of the same files below /usr, in $(BUILD)/package.
deb: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole unit suite again, built with GCC under AddressSanitizer (leaks included) and UBSan;
# the programs the tests start are sanitized too. Any finding ends the process that made it
# with an error, so the test fails. The options also hold while the build lists the tests.
# Unoptimised: it builds in a third of the time, and the suite still runs in seconds.
asan: export ASAN_OPTIONS = detect_leaks=1:abort_on_error=0:strict_string_checks=1
asan: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
asan: setup
	CXX=g++ cmake -S . -B $(ASAN_BUILD) -G Ninja -DFENDO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
		-DFENDO_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

fuzz: setup
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DFENDO_FUZZ=ON -DFENDO_FUZZ_RUNS=$(FUZZ_RUNS) -DCMAKE_BUILD_TYPE=Debug \
		-DFENDO_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)

test: unit asan fuzz

bench: build
	./scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
