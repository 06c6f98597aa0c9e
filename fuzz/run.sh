#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in a folder of its own and runs them one after
# the other, sharing 60 seconds: the dataset-file reader from a seed corpus
# of freshly written files, the text-data readers (insheet, infile, infix)
# from fuzz/text_seeds, the SAS transport reader (fdause, fdadescribe) from
# the transport files of tests/do/xport, the zip reader from fuzz/zip_seeds
# and the archives of tests/do/zip, and the XML reader (xmluse) from
# fuzz/xml_seeds. Exits non-zero on any crash, leak or sanitizer report (the
# input that caused it is kept in the build folder's artifacts/).
#
# Usage: fuzz/run.sh [build folder]   (default: build-fuzz beside this folder)
# KELVO_FUZZ_SECONDS overrides the total run time (default 60);
# KELVO_FUZZ_TARGETS the targets run (default "dta text xport zip xml").
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-fuzz}"
seconds="${KELVO_FUZZ_SECONDS:-60}"
targets="${KELVO_FUZZ_TARGETS:-dta text xport zip xml}"
ntargets=$(wc -w <<< "$targets")
share=$(( seconds / ntargets ))

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz/run.sh: clang and clang++ are needed" >&2
  exit 2
fi

# The engine is instrumented for coverage; only the target links libFuzzer's
# main. Tests and benchmarks are left out of this build.
cmake -S "$repo" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="-O1 -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" \
  -DKELVO_SANITIZE=ON -DKELVO_FUZZ=ON -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_dta_load fuzz_dta_seeds fuzz_text_readers fuzz_xport_reader fuzz_zip_reader fuzz_xml_reader -j "$(nproc)"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# One process per target; libFuzzer stops with a non-zero status at the
# first crash, leak, sanitizer report, out-of-memory or slow input.
for t in $targets; do
  corpus="$build/corpus_$t"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  case $t in
    dta) "$build/fuzz/fuzz_dta_seeds" "$corpus"; exe=fuzz_dta_load ;;
    text) cp "$repo"/fuzz/text_seeds/* "$corpus"/; exe=fuzz_text_readers ;;
    xport)
      # Each seed once per use: the first byte picks fdause, fdadescribe, or
      # the file as formats.xpf.
      for f in "$repo"/tests/do/xport/*.xpt "$repo"/tests/do/xport/*.xpf; do
        for use in 0 1 2; do
          { printf "\\$(printf '%03o' "$use")"; cat "$f"; } > "$corpus/$use-$(basename "$f")"
        done
      done
      exe=fuzz_xport_reader ;;
    zip)
      # The first byte sets the password (bit 0) and one named member (bit 1).
      for f in "$repo"/fuzz/zip_seeds/*.zip "$repo"/tests/do/zip/*.zip; do
        for use in 0 1 2 3; do
          { printf "\\$(printf '%03o' "$use")"; cat "$f"; } > "$corpus/$use-$(basename "$f")"
        done
      done
      exe=fuzz_zip_reader ;;
    xml)
      # The first byte names the doctype (bit 0) or lets xmluse detect it.
      for f in "$repo"/fuzz/xml_seeds/*.xml; do
        for use in 0 1; do
          { printf "\\$(printf '%03o' "$use")"; cat "$f"; } > "$corpus/$use-$(basename "$f")"
        done
      done
      exe=fuzz_xml_reader ;;
    *) echo "fuzz/run.sh: unknown target $t" >&2; exit 2 ;;
  esac
  "$build/fuzz/$exe" "$corpus" \
    -max_total_time="$share" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
done
echo "fuzz/run.sh: no crash, leak or sanitizer report in ${seconds} s ($targets)"
