*! factor: factor analysis and principal components
program factor
	version 8
	factor_cmd8 `0'
end
