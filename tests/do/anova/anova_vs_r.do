* anova sums of squares, F statistics and term tests against R (car's type
* III with sum-to-zero contrasts for partial sums of squares, anova() on lm
* for sequential ones); the reference values come from make_anova_refs.R.
quietly run anova_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define terms
	args prefix n
	forvalues i = 1/`n' {
		close e(ss_`i') `prefix'_ss_`i'
		close e(F_`i') `prefix'_F_`i'
	}
end

anova mpg cyl am cyl#am
terms p1 3
close e(mss) m1_mss
close e(rss) m1_rss
anova mpg cyl am cyl#am, sequential
terms s1 3
* Sequential sums of squares add up to the model's.
display %9.4f e(ss_1) + e(ss_2) + e(ss_3) - e(mss)

quietly anova mpg cyl##am c.wt
terms p2 4
test cyl am
close r(F) t2_F
close r(ss) t2_ss
quietly anova mpg cyl am c.wt cyl#am, seq
terms s2 4

* Nesting: cylinders within transmission.
quietly anova mpg am cyl|am
terms p3 2
display "`e(term_2)'"

* Empty cells: gear#am has nothing left to estimate.
quietly anova mpg gear##am c.hp#am, sequential
display e(df_1) " " e(df_2) " " e(df_3) " " e(df_4)
close e(ss_1) s4_ss_1
close e(ss_2) s4_ss_2
close e(ss_4) s4_ss_hp

quietly anova mpg cyl am [fweight = carb]
terms p5 2
display e(N)

* Without a constant the first factor keeps all its levels.
quietly anova mpg cyl am, noconstant sequential
terms s6 2
close e(rss) m6_rss
