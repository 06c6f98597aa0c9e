* version #: command runs one command under the version, then restores it,
* also when the command fails.
version 14
version 9: display c(version)
display c(version)
version 12: display nosuchname
display c(version)
version 10.1: version
version
* The options form: missing, user, born().
version 12, missing: display c(version)
display c(version)
version 12, missing display 1
version 12, bogus
version 12, user: display c(version) " " c(userversion)
display c(version) " " c(userversion)
version 14.2, born(19dec2017)
version 14.2, born(01jan2018)
version 14.2, born(31feb2017)
version 14.2, born(19 December 2017): display "born ok"
display c(version)
* Lines that are skipped run nothing, also after a colon.
if 0 {
  version 12: display "skipped"
  version 12
}
display c(version)
forvalues i = 1/2 {
  version 12: display "run `i' under " c(version)
}
display c(version)
