*! anova: analysis of variance and covariance
program anova, byable(onecall)
	version 14
	if _caller() < 11 {
		if _by() {
			by `byvars'`byrc0': _anova10 `0'
			exit
		}
		_anova10 `0'
		exit
	}
	// Only the fit below version 11 runs per by group.
	if _by() {
		di as err "anova may not be combined with by"
		exit 190
	}
	// The model runs up to if, in, a weight or the options.
	local model
	local rest `"`0'"'
	gettoken w tail : rest, parse(" ,[")
	while `"`w'"' != "" & `"`w'"' != "," & `"`w'"' != "[" & `"`w'"' != "if" & `"`w'"' != "in" {
		local model `model' `w'
		local rest `"`tail'"'
		gettoken w tail : rest, parse(" ,[")
	}
	if `"`model'"' == "" {
		_reg_to_anova `rest'
		exit
	}
	local 0 `"`rest'"'
	syntax [if] [in] [aw fw] [, noCONStant Partial SEQuential REPeated(string) BSE(string) BSEUNIT(string) GROUPing(string)]
	local rm
	if "`repeated'" != "" local rm `rm' repeated(`repeated')
	if "`bse'" != "" local rm `rm' bse(`bse')
	if "`bseunit'" != "" local rm `rm' bseunit(`bseunit')
	if "`grouping'" != "" local rm `rm' grouping(`grouping')
	if "`weight'" != "" local wgt [`weight'`exp']
	gettoken depvar terms : model
	// Terms as factor-variable notation: names without a prefix are
	// factors and nesting is coded as the interaction of its cells.
	// Without a constant the first term keeps all its levels.
	local fv
	local prefix i.
	if "`constant'" != "" local prefix ibn.
	local model2 : subinstr local terms "/" " ", all
	foreach t of local model2 {
		local t : subinstr local t "|" "#", all
		local out
		while `"`t'"' != "" {
			gettoken m t : t, parse("#")
			if "`m'" != "#" & substr("`m'", 1, 2) != "c." & substr("`m'", 1, 2) != "i." {
				local m `prefix'`m'
			}
			local out `out'`m'
		}
		local fv `fv' `out'
		local prefix i.
	}
	quietly _regress `depvar' `fv' `if' `in' `wgt', `constant'
	_reg_to_anova `if' `in' `wgt', buildit terms(`terms') `constant' `partial' `sequential' `rm'
end
