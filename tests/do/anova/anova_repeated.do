* Repeated measures: epsilons against a direct computation from the pooled
* within-group covariance (make_repeated_refs.R), the report after the
* table, both version forms and the errors.
quietly run repeated_refs.txt
insheet using repeated.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end

preserve
keep if drug == 1
anova y g / id|g t g#t, repeated(t)
close e(gg1) t_gg
close e(hf1) t_hf
display "`e(repvars)' `e(repvar1)' " e(N_bse) " " e(df_bse) " " e(box1)
matrix list e(Srep)
* A replay shows the report again.
anova
version 10: anova y g / id|g t g*t, repeated(t)
close e(gg1) t_gg
restore

quietly anova y g / id|g t g#t drug g#drug t#drug g#t#drug, repeated(t drug)
close e(gg1) tt_gg
close e(hf1) tt_hf
* A single degree of freedom gives an epsilon of exactly 1.
display e(gg2) " " e(box2) " `e(repvar2)' `e(repvar3)'"
close e(gg3) ttd_gg
close e(hf3) ttd_hf
anova, sequential

* A combination without its own term is not reported.
quietly anova y g / id|g t drug, repeated(t drug)
display "`e(repvar1)' `e(repvar2)' `e(repvar3)'"

* Errors.
capture noisily anova y g / id|g t, repeated(bogus)
capture noisily anova y g / id|g t, repeated(y)
capture noisily anova y g / id|g t, bse(id|g)
capture noisily anova y g / id|g t, repeated(t) bse(id#t)
capture noisily anova y g / id|g t [aw = id], repeated(t)
capture noisily anova y t drug, repeated(t drug)
* Two measurements of one subject at the same trial.
capture noisily anova y g / id|g t, repeated(t) bse(g)
