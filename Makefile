# The two commands of a new machine: `make run` and `make test`.
BUILD ?= build
DATA ?= data
JOBS ?= $(shell nproc)

.PHONY: run test build build-tests

run:
	scripts/install-deps run
	cmake -S . -B $(BUILD) -DKINROLL_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target kinroll kinrank ownlabel
	scripts/run-address-book $(BUILD) $(DATA)

test:
	scripts/install-deps test
	scripts/run-tests $(BUILD)-tests
