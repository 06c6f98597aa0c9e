*! _matrix_cmds: the matrix subcommands the engine hands on
program _matrix_cmds
	version 14
	gettoken sub 0 : 0, parse(" ,")
	if "`sub'" == "l" | "`sub'" == "li" | "`sub'" == "lis" | "`sub'" == "list" {
		* The engine's own listing serves every version.
		version 10: matrix list `0'
		exit
	}
	display as error "matrix `sub' is not a valid subcommand"
	exit 198
end
