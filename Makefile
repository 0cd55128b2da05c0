# The two commands of a new machine: `make run` and `make test`.
BUILD ?= build
DATA ?= data
JOBS ?= $(shell nproc)

.PHONY: run test bench package screenshots build build-tests

# Leaves the three programs in $(BUILD)/bin, to be called by name from any
# folder once that is on PATH.
run:
	@scripts/install-deps run
	@cmake -S . -B $(BUILD) -DKINROLL_TESTS=OFF -DKINROLL_STATIC_RUNTIME=ON >/dev/null
	@JOBS=$(JOBS) scripts/build $(BUILD) kinroll kinrank ownlabel
	@mkdir -p $(BUILD)/bin
	@ln -sf ../addressbook/kinroll ../sorter/kinrank ../returnaddress/ownlabel $(BUILD)/bin/
	@scripts/run-address-book $(BUILD) $(DATA)

test:
	@scripts/install-deps test
	@scripts/run-tests $(BUILD)-tests

# Not part of `make test`: timings need a Release build and a quiet machine.
bench:
	scripts/install-deps bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKINROLL_TESTS=OFF -DKINROLL_BENCH=ON \
	  -DKINROLL_STATIC_RUNTIME=ON >/dev/null
	cmake --build build-bench -j $(JOBS) --target kinroll_report kinroll_micro
	build-bench/bench/kinroll_report
	build-bench/bench/kinroll_micro
	d=$$(mktemp -d) && printf ' 1 \r\nNAME\r\nSTREET\r\nTOWN\r\n1/1/1950\r\n555\r\n' >$$d/kinroll.fls && \
	  scripts/startup-calls $$d build-bench/addressbook/kinroll build-bench/bench/bare_frame; \
	  status=$$?; rm -rf $$d; exit $$status

# The Debian package, built from a copy of the tree: $(BUILD)-deb/kinroll_*.deb
package:
	scripts/install-deps package
	JOBS=$(JOBS) scripts/build-package $(BUILD)-deb

# Draws docs/*.svg again from the programs as they are now, and docs/envelope.png
# from an envelope printed on a private scheduler's PDF queue (needs root).
screenshots:
	scripts/install-deps test
	cmake -S . -B $(BUILD)-tests -DKINROLL_TESTS=ON >/dev/null
	cmake --build $(BUILD)-tests -j $(JOBS) --target screenshots_test envelope_printing_test \
	  label_commands_test
	mkdir -p docs
	KINROLL_WRITE_SCREENSHOTS=$(CURDIR)/docs $(BUILD)-tests/tests/e2e/screenshots_test
	KINROLL_WRITE_SCREENSHOTS=$(CURDIR)/docs $(BUILD)-tests/tests/e2e/envelope_printing_test \
	  --gtest_filter='SpooledEnvelopeTest.QueueWithADriverGetsTheEnvelopeAsADLPage'
	KINROLL_WRITE_SCREENSHOTS=$(CURDIR)/docs $(BUILD)-tests/tests/e2e/label_commands_test \
	  --gtest_filter='LabelCommands.ThePictureOfASheetIsTheRealOutput'
