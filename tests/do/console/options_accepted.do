*! kelvo-bt -noup -l -o12 -q -b 'display "options accepted"'
