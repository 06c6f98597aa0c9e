* directory listings
local a : dir "listing" files "*"
di `"[`a']"'
local a : dir listing files "*.txt"
di `"[`a']"'
local a : dir "listing" dirs "*"
di `"[`a']"'
local a : dir "listing/sub" files "*"
di `"[`a']"'
local a : dir "listing" files "*.dta"
di `"[`a']"'
local a : dir "nosuchdir" files "*"
local a : dir "listing" folders "*"
local a : dir "listing" files ""
local a : dir "listing" files "*", nosuchoption
local a : adosubdir "foo.ado"
di "[`a']"
local a : adosubdir "x.style"
di "[`a']"
local a : dirsep
di "[`a']"
