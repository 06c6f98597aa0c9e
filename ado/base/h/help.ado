*! version 1.0.0
program define help
	chelp `0'
end
