* Options read into the listing: notrim gives the clean table, an if that
* no observation passes writes nothing, flist is list with fast, and the
* observation column widens with the last observation number.
clear
input x str3 s
1 "a"
22 "bb"
end
list, notrim
list if x > 100
display _rc
flist
list, fast noobs
list, header(1) separator(0)
clear
set obs 12345
generate x = _n
list in 12344/12345
list in 9/10, nocompress abbreviate(1)
