*! kelvo-bt -h
