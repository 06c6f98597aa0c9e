*! merge: matches a dataset file to the data in memory, on key variables
*! (1:1, m:1, 1:m, m:m) or observation by observation (1:1 _n)
program define merge
	version 14
	gettoken kind 0 : 0, parse(" ,")
	local uniq
	if "`kind'" == "1:1" local uniq unique
	else if "`kind'" == "m:1" local uniq uniqusing
	else if "`kind'" == "1:m" local uniq uniqmaster nowarn
	else if "`kind'" == "m:m" local uniq nowarn
	else {
		display as error "{bf:merge 1:1}, {bf:m:1}, {bf:1:m} or {bf:m:m} required"
		exit 198
	}
	gettoken first : 0, parse(" ,")
	if "`first'" == "_n" {
		if "`kind'" != "1:1" {
			display as error "{bf:_n} may be used only with {bf:merge 1:1}"
			exit 198
		}
		gettoken first 0 : 0, parse(" ,")
		local keys
		local uniq
		syntax using/ [, KEEPUSing(string) GENerate(name) NOGENerate NOLabel NONOTEs UPDATE REPLACE NOREPort FORCE]
	}
	else {
		syntax varlist using/ [, KEEPUSing(string) GENerate(name) NOGENerate NOLabel NONOTEs UPDATE REPLACE NOREPort FORCE]
		local keys `varlist'
	}
	if "`generate'" == "" local generate _merge
	if "`keepusing'" != "" local keepusing keep(`keepusing')
	* Both sides must be sorted by the keys; a using file that is not is
	* sorted into a temporary copy. Stable sorts keep the order within a key,
	* so that 1:m and m:m pair observations in the order they had.
	if "`keys'" != "" {
		sort `keys', stable
		quietly describe using `"`using'"'
		local have `"`r(sortlist)'"'
		tokenize `have'
		local sorted 1
		local i 0
		foreach k of local keys {
			local ++i
			if "``i''" != "`k'" local sorted 0
		}
		if !`sorted' {
			tempfile copy
			preserve
			quietly use `"`using'"', clear
			sort `keys', stable
			quietly save `"`copy'"'
			restore
			local using `"`copy'"'
		}
	}
	_merge `keys' using `"`using'"', `uniq' _merge(`generate') tabulate(counts) `keepusing' `nolabel' `nonotes' `update' `replace' `force'
	if "`noreport'" == "" {
		tokenize `counts'
		display
		display as text "    Result" _col(33) "Number of obs"
		display as text "    {hline 41}"
		display as text "    Not matched" _col(33) as result %13.0fc `1' + `2'
		if `1' + `2' > 0 {
			display as text "        from master" _col(33) as result %13.0fc `1' as text "  (`generate'==1)"
			display as text "        from using" _col(33) as result %13.0fc `2' as text "  (`generate'==2)"
		}
		display
		if "`update'" == "" {
			display as text "    Matched" _col(33) as result %13.0fc `3' as text "  (`generate'==3)"
		}
		else {
			display as text "    Matched" _col(33) as result %13.0fc `3' + `4' + `5'
			display as text "        not updated" _col(33) as result %13.0fc `3' as text "  (`generate'==3)"
			display as text "        missing updated" _col(33) as result %13.0fc `4' as text "  (`generate'==4)"
			display as text "        nonmissing conflict" _col(33) as result %13.0fc `5' as text "  (`generate'==5)"
		}
		display as text "    {hline 41}"
	}
	if "`nogenerate'" != "" drop `generate'
end
