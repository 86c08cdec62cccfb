# The two entry points of the README, and the developer extras.
.PHONY: run test fuzz bench clang clean readme-shot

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

# The README's picture: what the engine draws of the sample game's L01 today.
# Without a display the shot is taken under Xvfb.
readme-shot:
	./tools/sample-game.sh
	mkdir -p docs
	$(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24") env QUILLMOOR_MUTE=1 \
		build/release/quillmoor build/sample-game --start location:L01 --shot docs/l01.png

clean:
	rm -rf build
