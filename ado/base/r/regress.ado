*! regress: linear regression by least squares
program regress, byable(recall)
	version 14
	if _by() {
		// The internal command takes no by prefix: each call fits the
		// current group through an estimation-sample marker.
		syntax [anything(equalok)] [if] [in] [fw aw pw iw] [, *]
		if `"`anything'"' == "" {
			di as err "regress may not be combined with by"
			exit 190
		}
		// An in range would cut across the groups, as for the built-ins.
		if `"`in'"' != "" {
			di as err "'in' may not be combined with 'by'"
			exit 190
		}
		marksample touse, novarlist
		local wgt
		if "`weight'" != "" local wgt [`weight'`exp']
		_regress `anything' if `touse' `wgt', `options'
		exit
	}
	_regress `0'
end
