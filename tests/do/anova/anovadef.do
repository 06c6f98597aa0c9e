* anovadef: the design columns of the last anova or manova, stored, shown
* and in the alternative form; the constant comes last from version 11 on.
insheet using mtcars.csv, clear
capture noisily anovadef, bogus
quietly anova mpg cyl c.wt#am
anovadef
return list
anovadef, showorder
anovadef, alt
return list
capture noisily anovadef, alt showorder
quietly version 10: anova mpg cyl wt*am, continuous(wt)
anovadef, showorder
* Levels print with a decimal point whatever the dp setting.
generate half = cyl / 2 + 0.5
set dp comma
quietly version 10: anova mpg half
anovadef, showorder
set dp period
quietly manova mpg disp hp = cyl
manovatest, showorder
anovadef
display "`r(tid4)'"
