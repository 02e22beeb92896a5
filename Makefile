# make run:   install what is missing, build, start TORWICK
# make check: install what is missing, build and run every test (also under ASan/UBSan)
# make stress: build as check does, then run every test again and again beside a busy load
# make fuzz:  build the fuzz targets with clang and run each FUZZ_SECONDS; stops at the first fault
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Folder and target of each fuzz target; each grows its corpus in build-fuzz/corpus/.
FUZZ_TARGETS = sigcalc/fuzz:sigcalc_key_fuzz vcl/core/fuzz:vcl_windows1252_fuzz \
  vcl/ini/fuzz:vcl_profile_fuzz designer/model/fuzz:torwick_definition_fuzz

.PHONY: run check stress fuzz deps build format

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	@scripts/start-torwick build

check: deps
	scripts/check-format
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORWICK_WERROR=ON
	cmake --build build -j $(JOBS)
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j $(JOBS)
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTORWICK_WERROR=ON -DTORWICK_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j $(JOBS)

stress: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORWICK_WERROR=ON
	cmake --build build -j $(JOBS)
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTORWICK_WERROR=ON -DTORWICK_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	scripts/stress build build-asan
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTORWICK_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target $(foreach target,$(FUZZ_TARGETS),$(lastword $(subst :, ,$(target))))
	@for target in $(FUZZ_TARGETS); do \
	  folder=$${target%%:*}; name=$${target#*:}; \
	  mkdir -p build-fuzz/corpus/$$name; \
	  echo "== $$name, $(FUZZ_SECONDS) s"; \
	  build-fuzz/$$folder/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -artifact_prefix=build-fuzz/$$name- build-fuzz/corpus/$$name $$folder/corpus || exit 1; \
	done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
