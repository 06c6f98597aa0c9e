*! version 1.0.0
* recast type varlist [, force]: a change of storage type that would alter
* any value is refused unless force is given.
program define recast
	gettoken type 0 : 0
	syntax varlist [, Force]
	foreach v of local varlist {
		local keep 1
		if "`force'" == "" {
			tempvar copy
			capture quietly generate double `copy' = `v'
			if _rc {
				quietly generate strL `copy' = `v'
			}
			_recast `type' `copy'
			quietly count if `copy' != `v'
			local changed = r(N)
			drop `copy'
			if `changed' > 0 {
				local keep 0
				display as text "{bf:`v'}: `changed' value(s) would change; not recast (use option force)"
			}
		}
		if `keep' {
			_recast `type' `v'
		}
	}
end
