*! kelvo-bt -q -x
* An option letter outside the list prints the usage text and fails.
