* Output classes and markup modes.
display as err "e" as text "t" as res "r" as inp "i"
display in yellow "y" in green "g" in blue "b" in red "r" in white "w"
display as error "e" as txt "t" as result "r" as command "c" as input "i"
display "{hline 5}" "|"
display as tagl "{hline 3}"
display as error "{hline 3}" as tagl "{bf:x}"
display _asis "{hline 5}"
display "{hline 3}" _col(8) "x"
display as foo "x"
display as te "x"
display as
