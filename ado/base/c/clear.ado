*! clear: empties the dataset in memory, value labels included
program clear
	version 14
	if `"`0'"' != "" & `"`0'"' != "all" & `"`0'"' != "*" {
		display as error `"`0' not allowed"'
		exit 198
	}
	drop _all
	_label drop _all
end
