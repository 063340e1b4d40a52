# Front door: `make run` builds and starts the game, `make test` builds and runs every test.
.PHONY: run test web bench screenshots pictures clean

run:
	scripts/run.sh $(ARGS)

test:
	scripts/test.sh

web:
	scripts/web.sh

bench:
	scripts/setup.sh
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-bench -j$$(nproc)
	for b in build-bench/*_bench; do $$b --benchmark_min_time=0.2 --benchmark_out=$$b.json --benchmark_out_format=json || exit 1; done
	build-bench/speed_table build-bench/*_bench.json

pictures:
	cmake -S . -B build >/dev/null && cmake --build build -j$$(nproc) --target picture-previews

screenshots:
	scripts/screenshots.sh

clean:
	rm -rf build build-asan build-fuzz build-bench build-web
