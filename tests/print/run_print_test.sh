#!/usr/bin/env bash
# run_print_test.sh KELVO SOURCE_DIR: translates a tagl file and a text log to
# PostScript and PDF and checks the files with the real tools: Ghostscript
# must render the PostScript without error and extract its text, qpdf must
# find the PDF sound and pdftotext must read its text back. Exit 77 (skipped)
# when a tool is missing.
set -u
kelvo=$1
src=$2
for tool in gs qpdf pdftotext pdfinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work
cp "$src/tests/do/logs/fixtures/results.tagl" .
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }

# Three pages of 72 lines, with text that needs escaping and a character
# outside ISO-8859-1.
{
  echo '{tagl}'
  for i in $(seq 1 150); do
    echo "{res}row $i {c |} café (open) back\\\\slash {ul:under} {err:bad} ☃"
  done
} > long.tagl
printf 'plain log line one\nsecond (line) with \\ backslash\n' > plain.log
cat > job.do <<'DO'
translate results.tagl results.ps
translate results.tagl results.pdf
translate long.tagl long.ps, cmdnumber
translate long.tagl long.pdf, noheader
translate plain.log plain.ps, fontsize(12)
translate plain.log plain.pdf
DO
"$kelvo" -b do job.do
check grep -q 'written in PDF format' job.log
[[ $fail == 0 ]] || cat job.log

for f in results.ps long.ps plain.ps; do
  check gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage "$f"
  check grep -q '^%%EOF$' "$f"
done
check grep -q '^%%Pages: 3$' long.ps
text=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=- long.ps)
check grep -q 'row 150' <<<"$text"
check grep -qF 'café (open) back\\slash under bad ?' <<<"$text"
check grep -q 'regress' < <(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=- results.ps)
check grep -q 'second (line) with \\ backslash' < <(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=- plain.ps)

for f in results.pdf long.pdf plain.pdf; do
  check qpdf --check "$f" >/dev/null
done
check grep -q '^Pages: *3$' < <(pdfinfo long.pdf)
text=$(pdftotext -layout long.pdf -)
check grep -q 'row 150' <<<"$text"
check grep -qF 'café (open) back\\slash under bad ?' <<<"$text"
check grep -q 'A long paragraph of words' < <(pdftotext results.pdf -)
check grep -q 'second (line) with \\ backslash' < <(pdftotext plain.pdf -)

# A target that cannot be written completely (here: past the file-size
# limit) is an error and is removed, never reported as written.
cat > full.do <<'DO'
capture noisily translate long.tagl full.ps
display "rc=" _rc
capture noisily translate long.tagl full.pdf
display "rc=" _rc
capture noisily log translate huge.tagl fulltext.txt
display "rc=" _rc
DO
cat long.tagl long.tagl long.tagl > huge.tagl
(trap '' XFSZ; ulimit -f 8; "$kelvo" -b do full.do)
check grep -c 'could not be written' full.log
check test "$(grep -c '^rc=691$' full.log)" = 3
check test ! -e full.ps -a ! -e full.pdf -a ! -e fulltext.txt
[[ $fail == 0 ]] || cat full.log
exit $fail
