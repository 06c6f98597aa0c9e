* Value labels from formats.xpf beside the data file.
fdause labelled, clear
describe
! cp fmt_good.xpf FORMATS.xpf
fdause labelled, clear
describe
label list
list
! rm FORMATS.xpf
! cp fmt_range.xpf formats.xpf
fdause labelled, clear
describe, short
! cp fmt_type.xpf formats.xpf
fdause labelled, clear
! cp fmt_frac.xpf formats.xpf
fdause labelled, clear
! cp fmt_split.xpf formats.xpf
fdause labelled, clear
! cp fmt_good.xpf formats.xpf
* A string variable with a format is refused while labels are loaded.
fdause strfmt, clear
fdause strfmt, clear novallabels
list
