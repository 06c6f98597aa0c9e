* A program's version command lasts until the program returns; inside a
* program it leaves c(userversion) alone.
program define showv
  display "in: " c(version) " " c(userversion)
  version 10
  display "after: " c(version) " " c(userversion)
end
version 14
showv
display c(version) " " c(userversion)
* At the do-file level both change.
version 11
display c(version) " " c(userversion)
* The user option changes only the user version.
version 13, user
display c(version) " " c(userversion)
* missing keeps the treatment of missing values in force.
version 14
version 7, missing
version
version 7
version
version 8, missing
version
version 14
