* Help-file directives: two-column tables, option lists, rules and headings.
display "{p2col:summarize}Summary statistics"
display "{p2col:a first column of thirty or more cols}the description starts on the next line"
display "{p2col 3 12 14 2:mean}a long description that flows in the second column and wraps at the margin of the table when it passes the width"
* Malformed forms show as they stand and leave the settings alone.
display "{p2col 5 5 10 0:x}|{p2col 1 2 3:x}|{p2colset 5 5 10 0}|{p2colset 1 2 3}|{synoptset foo}|{synoptset 20 tabbed x}"
display "{p2col:a}after a malformed setting the defaults hold"
* An option table: heading, rule, subheading, options with their arguments.
display "{synoptset 20 tabbed}{...}"
display "{synopthdr}"
display "{synoptline}"
display "{syntab:Main}"
display "{synopt:{opt replace}}overwrite an existing file"
display "{synopt:{opt ab:breviation(#)}}how to abbreviate"
display "{synopt:{opth by(varlist)}}repeat for each group"
display "{synopt:{opt f:ormat(%fmt)}}display format"
display "{synopt:{opt sep:arator(string)}}a separator text that is long enough to wrap onto a second line within the second column"
display "{p2coldent:* {opt level(#)}}confidence level"
display "{synoptline}"
display "{synoptset tabbed}{synopthdr:estimation options}"
display "{synoptset 10 notes}{synopthdr}"
display "{synoptset}{synopthdr}"
display "{opth by()}|{opt}|{opt a(b}|{opt x(}"
display "{p2colreset}{...}"
* Rules of a table: in line mode only; one number alone is malformed.
display "x{p2line}"
display "{p2line 2 5}"
display "{p2line 2}"
display "{p2colset 4 20 22 3 -2}{p2linedent}"
display "{p2colset 4 20 22 3 -4}{p2colreset}"
display "{p 0 0 0}before{p2line}after{p_end}"
* Dialog tabs.
display "{dlgtab:Main}"
display "{dlgtab 0 0:Model}"
display "abc{dlgtab:By/if/in}"
display "{dlgtab 2 x:Main}"
* Names, manual references and placeholders.
display "{cmdab:su:mmarize}, {cmdab:d:escribe:,} {cmdab:}{cmdab:list}"
display "{manlink R summarize} {manlinki D by} {manhelp summarize R} {manhelpi summarize R:sum} {manhelp x}"
display "{cmd:generate} {dtype} {newvar} {cmd:=}{it:exp} {ifin} {weight}"
display "{depvar} {depvars} {indepvars} {varname} {varlist} {var:1} {vars:_a} {ifin x}"
display "{ccl linesize} [{ccl no_such_value}] {ccl}"
* A c() value is shown as it stands, never read as markup.
quietly set obs 1
quietly generate x = 1
quietly save "a{bf}b"
display "{ccl filename}|"
display "{findalias regress}|{findalias no_such_alias}|{findalias regress x}"
* The tables follow the line size.
set linesize 50
display "{synoptset 16}{synopthdr}"
display "{synoptline}"
display "{synopt:{opt detail}}additional statistics that need more than one line at this width"
display "{dlgtab:Options}"
