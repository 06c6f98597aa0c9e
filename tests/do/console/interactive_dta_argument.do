*! kelvo-bt -q MyData.DTA
* A .dta argument (any case) becomes the first command `use "file"'.
