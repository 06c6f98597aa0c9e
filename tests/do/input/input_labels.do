* texts read through the variable's value label with the label option
label define yn 1 "yes" 2 "no"
input x:yn str5 who, label clear
yes ann
no bob
2 cy
end
list
list, nolabel
* without the label option the text is no number
input x:yn, clear
yes
1
end
list, nolabel
* automatic: new texts get the next codes of the label, which is made if needed
input x:town, automatic clear
Rome
Oslo
Rome
3
end
list
list, nolabel
label list town
