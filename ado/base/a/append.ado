*! append: adds the observations of a dataset file to the data in memory
program define append
	version 14
	_append `0'
end
