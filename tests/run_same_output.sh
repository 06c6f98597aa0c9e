#!/usr/bin/env bash
# run_same_output.sh KELVO CASE.do: runs a do-file twice, once on the engine's
# fast paths and once with KELVO_REFERENCE_PATHS=1 (per-observation
# evaluation, the tie-break generator advanced one call at a time), and
# fails unless the two batch logs and every file the runs saved are the same
# byte for byte. Only the time stamps differ: the log's dates and times and a
# .dta file's <timestamp> field are masked.
set -u
kelvo=$(readlink -f "$1")
do_file=$(readlink -f "$2")
name=$(basename "$do_file")
base=${name%.do}
scratch=$(readlink -f "$(mktemp -d)")
trap 'rm -rf "$scratch"' EXIT

run() {   # run FOLDER [env assignments]
  local dir=$scratch/$1
  shift
  mkdir -p "$dir/home"
  cp "$do_file" "$dir/"
  (cd "$dir" && env HOME="$dir/home" "$@" "$kelvo" -b do "$name", nostop \
      < /dev/null > stdout 2> stderr)
  echo "exit $?" >> "$dir/stdout"
}
run fast
run reference KELVO_REFERENCE_PATHS=1

mask_log() {
  sed -E -e 's/[0-9]{1,2} [A-Z][a-z]{2} [0-9]{4}/<date>/g' \
         -e 's/[0-9]{2}:[0-9]{2}(:[0-9]{2})?/<time>/g' \
         -e "s#$scratch/(fast|reference)#<work>#g" "$1"
}
mask_dta() { perl -0777 -pe 's/<timestamp>.*?<\/timestamp>/<timestamp><\/timestamp>/s' "$1"; }

status=0
for f in "$base.log" stdout stderr; do
  if ! diff -u <(mask_log "$scratch/reference/$f") <(mask_log "$scratch/fast/$f"); then
    echo "$f differs"
    status=1
  fi
done
if grep -q '^r(' "$scratch/fast/$base.log"; then
  echo "the case reported an error:"
  grep -B3 '^r(' "$scratch/fast/$base.log"
  status=1
fi
for ref in "$scratch"/reference/*.dta; do
  [ -e "$ref" ] || continue
  f=$(basename "$ref")
  if [ ! -e "$scratch/fast/$f" ]; then
    echo "$f: saved only by the reference run"
    status=1
  elif ! cmp -s <(mask_dta "$ref") <(mask_dta "$scratch/fast/$f"); then
    echo "$f differs"
    status=1
  fi
done
n=$(ls "$scratch"/reference/*.dta 2>/dev/null | wc -l)
[ "$n" -gt 0 ] || { echo "the case saved no data file"; status=1; }
exit $status
