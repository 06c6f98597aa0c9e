* dir lists files with ls; file names never become shell syntax.
dir listing, w
dir "listing/*.dta", w
dir "listing/it's;x.txt", w
dir "listing/;touch hacked", w
dir listing, bogus
