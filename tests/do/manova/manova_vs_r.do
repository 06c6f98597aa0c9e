* manova's four statistics against R: summary.manova for the iris species,
* car's type III tests with sum-to-zero contrasts for a model with an
* interaction (make_manova_refs.R).
quietly run manova_refs.txt
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end

insheet using iris.csv, clear
encode species, gen(sp)
manova sl sw pl pw = sp
local i 0
foreach t in W P L R {
	local ++i
	close el(e(stat_1),`i',1) iris_`t'_stat
	close el(e(stat_1),`i',2) iris_`t'_F
	close el(e(stat_1),`i',3) iris_`t'_df1
	close el(e(stat_1),`i',4) iris_`t'_df2
}
* With one term the overall model is the same test.
display mreldif(e(stat_1), e(stat_m))

insheet using mtcars.csv, clear
quietly manova mpg disp = cyl##am c.wt
local n 0
foreach term in cyl am cylam wt {
	local ++n
	local i 0
	foreach t in W P L R {
		local ++i
		close el(e(stat_`n'),`i',1) mt_`term'_`t'_stat
	}
}
