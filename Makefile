# Front door: `make run` builds and starts the game, `make test` builds and runs every test,
# `make package` makes the Debian packages, `make web` the browser site. The builds are the presets of CMakePresets.json.
.PHONY: run test web format bench package screenshots pictures clean

# The builds below print one line a step; make's own "Entering directory" lines would bury them.
MAKEFLAGS += --no-print-directory

run:
	scripts/run.sh $(ARGS)

test:
	scripts/test.sh

format:
	scripts/format.sh

web:
	scripts/web.sh

bench:
	scripts/setup.sh
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j$$(nproc)
	for b in build-bench/*_bench; do $$b --benchmark_min_time=0.2 --benchmark_out=$$b.json --benchmark_out_format=json || exit 1; done
	build-bench/speed_table build-bench/*_bench.json
	bench/window_cpu.sh build-bench/giftrelay build-bench/pictures

pictures:
	cmake --preset default >/dev/null && cmake --build --preset default -j$$(nproc) --target picture-previews

package:
	scripts/setup.sh
	scripts/package.sh

screenshots:
	scripts/screenshots.sh

clean:
	rm -rf build build-asan build-fuzz build-bench build-package build-web
