# make run:   install what building the designer needs, build the designer alone, start TORWICK
# make check: install what the tests need too, build and run every test (also under ASan/UBSan)
# make stress: build as check does, then run every test again and again beside a busy load
# make fuzz:  build the fuzz targets with clang and run each FUZZ_SECONDS; stops at the first fault
# make explore: build, then run SESSIONS random sessions of the window (seed SEED, else a new one)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
SESSIONS ?= 2000
SEED ?= $(shell od -An -N4 -tu4 /dev/urandom | tr -d ' ')
# Drawn once, so that the seed printed is the seed run.
SEED := $(SEED)
# Each fuzz target by its path in the build tree; each grows its corpus in build-fuzz/corpus/.
FUZZ_TARGETS = sigcalc/fuzz/sigcalc_key_fuzz vcl/core/fuzz/vcl_windows1252_fuzz \
  vcl/ini/fuzz/vcl_profile_fuzz designer/model/fuzz/torwick_definition_fuzz

# The options of the tested builds.
RELEASE = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORWICK_WERROR=ON
SANITIZED = -DCMAKE_BUILD_TYPE=Debug -DTORWICK_WERROR=ON -DTORWICK_SANITIZE=ON

# Configures the build tree $(1) with the options $(2) and builds it.
define configure-and-build
	cmake -S . -B $(1) $(2)
	cmake --build $(1) -j $(JOBS)
endef

# Runs every test of the build tree $(1).
define run-tests
	cd $(1) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j $(JOBS)
endef

.PHONY: run check stress fuzz explore deps deps-run build format reproducible

# What building and starting the designer needs; the tests' tools on top of it.
deps-run:
	@scripts/install-deps scripts/debian-packages-run.txt

deps: deps-run
	@scripts/install-deps scripts/debian-packages.txt

# The designer alone: no test, benchmark or the calculator is built on the way to the window.
build: deps-run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target torwick

run: build
	@scripts/start-torwick build

check: deps
	scripts/check-format
	scripts/check-include-order
	$(call configure-and-build,build,$(RELEASE))
	$(call run-tests,build)
	$(call configure-and-build,build-asan,$(SANITIZED))
	$(call run-tests,build-asan)

stress: deps
	$(call configure-and-build,build,$(RELEASE))
	$(call configure-and-build,build-asan,$(SANITIZED))
	scripts/stress build build-asan

fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTORWICK_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target $(notdir $(FUZZ_TARGETS))
	@for target in $(FUZZ_TARGETS); do \
	  name=$${target##*/}; folder=$${target%/*}; \
	  mkdir -p build-fuzz/corpus/$$name; \
	  echo "== $$name, $(FUZZ_SECONDS) s"; \
	  build-fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -artifact_prefix=build-fuzz/$$name- build-fuzz/corpus/$$name $$folder/corpus || exit 1; \
	done

# Sessions of up to 40 commands; the seed is printed first, so that SEED=... replays a failure.
explore: deps
	$(call configure-and-build,build,$(RELEASE))
	@echo "== $(SESSIONS) sessions, seed $(SEED) (again: make explore SEED=$(SEED) SESSIONS=$(SESSIONS))"
	QT_QPA_PLATFORM=offscreen RC_PARAMS="seed=$(SEED) max_success=$(SESSIONS) max_size=39" \
	  build/designer/app/tests/torwick_session_tests --gtest_filter='Session.TheWindowFollowsItsRulesAfterEveryCommand'

# Two release builds of the last commit, in two clones made at different times, must give the
# same Debian package byte for byte (not part of make check).
reproducible: deps-run
	scripts/check-reproducible $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
