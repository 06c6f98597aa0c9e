*! score: factor scores after factor analysis
program score
	version 8
	score_cmd8 `0'
end
