* checksum: the POSIX cksum value and length, shown or saved to a .sum file.
checksum abc.txt
display %12.0f r(checksum) " " r(filelen) " " r(version)
checksum empty.txt
display %12.0f r(checksum) " " r(filelen)
checksum using abc.txt
checksum sub/abc.dat, save
checksum sub/abc.dat, save
checksum sub/abc.dat, save replace
checksum abc.txt, saving(named.sum)
checksum abc.txt, saving(named.sum)
checksum abc.txt, saving(named.sum, replace)
checksum nosuch.txt
checksum abc.txt, bogus
checksum
