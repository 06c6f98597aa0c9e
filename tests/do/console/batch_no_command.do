*! kelvo-bt -b -q
