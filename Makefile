# Front door: `make run` builds and starts the game, `make server` the record table with the
# page, `make test` builds and runs every test,
# `make package` makes the Debian packages, `make web` the browser site. The builds are the presets of CMakePresets.json.
.PHONY: run server test web format bench package screenshots pictures clean

# The builds below print one line a step; make's own "Entering directory" lines would bury them.
MAKEFLAGS += --no-print-directory

run:
	scripts/run.sh $(ARGS)

server:
	scripts/server.sh $(ARGS)

test:
	scripts/test.sh

format:
	scripts/format.sh

web:
	scripts/web.sh

bench:
	scripts/bench.sh

pictures:
	cmake --preset default >/dev/null && cmake --build --preset default -j$$(nproc) --target picture-previews

package:
	scripts/setup.sh
	scripts/package.sh

screenshots:
	scripts/screenshots.sh

clean:
	rm -rf build build-asan build-fuzz build-bench build-package build-web
