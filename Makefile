# The two entry points of the README, and the developer extras.
.PHONY: run test fuzz bench clang clean

run:
	./tools/run.sh

test:
	./tools/test.sh

fuzz:
	./tools/fuzz.sh 60

bench:
	./tools/install-deps.sh
	cmake --preset bench >/dev/null
	cmake --build build/bench -j $$(nproc)
	for b in build/bench/bench_*; do $$b; done

clang:
	./tools/install-deps.sh
	cmake --preset clang >/dev/null
	cmake --build build/clang -j $$(nproc)

clean:
	rm -rf build
