* do, run and include: arguments, options, stop and nostop, shared locals.
do fixtures/args a "b c" "" `"d "e" f"'
do fixtures/args
do fixtures/args x, nostop
do fixtures/args "a,b"
do fixtures/args, bogus
do fixtures/stops
do fixtures/stops, nos
run fixtures/stops
run fixtures/args not shown
do fixtures/setlocal
display "after do: [`fromfile']"
include fixtures/setlocal
display "after include: [`fromfile']"
include fixtures/setlocal extra
include fixtures/setlocal, wrong
do fixtures/exits 198
do fixtures/exits
do fixtures/nosuch
do
do ,
