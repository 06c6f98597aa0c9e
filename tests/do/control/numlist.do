* expansion into r(numlist)
numlist "1 3 to 11"
display "`r(numlist)'"
numlist "1 3:11"
display "`r(numlist)'"
numlist "5/1"
display "`r(numlist)'"
numlist "10(2)1 3/3"
display "`r(numlist)'"
numlist "0(.1)1"
display "`r(numlist)'"
numlist "0(.3)1"
display "`r(numlist)'"
numlist "1.5/3"
display "`r(numlist)'"
numlist "2(0)2"
display "`r(numlist)'"
numlist "3 1 2", sort
display "`r(numlist)'"
numlist ". 1", missingokay
display "`r(numlist)'"
numlist "1/3", ascending integer
display "`r(numlist)'"
numlist "0 9.5", range(>=0 <10)
display "`r(numlist)'"
numlist 4
display "`r(numlist)'"
* failures
numlist "1/5", descending
numlist "1 1 2", ascending
numlist "1 to 5"
numlist "3:7"
numlist "1 3 to 3"
numlist "0(0)1"
numlist "1(.5)2", integer
numlist "1.5", integer
numlist "."
numlist "1/."
numlist "7", min(2)
numlist "1/4", max(3)
numlist "10", range(>=0 <10)
numlist "1", range(>0 >1)
numlist "1", range(=1)
numlist "a"
numlist "1/3", nonsense
numlist "1", min(3000)
numlist "1", max(0)
numlist "1 2
numlist 1/3
* compound quotes and comma separators
numlist `"1 2"'
display "`r(numlist)'"
numlist "1,2,3"
display "`r(numlist)'"
* a decimal comma does not reach the list
set dp comma
numlist "0.5 1.5"
display "`r(numlist)'"
forvalues x = 0.5/1.5 {
    display "`x'"
}
set dp period
display "still here"
