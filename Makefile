# make run:   install what is missing, build, start TORWICK
# make check: install what is missing, build and run every test (also under ASan/UBSan)
# make stress: build as check does, then run every test again and again beside a busy load
JOBS ?= $(shell nproc)

.PHONY: run check stress deps build format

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
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTORWICK_WERROR=ON -DTORWICK_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

stress: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORWICK_WERROR=ON
	cmake --build build -j $(JOBS)
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTORWICK_WERROR=ON -DTORWICK_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	scripts/stress build build-asan

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
