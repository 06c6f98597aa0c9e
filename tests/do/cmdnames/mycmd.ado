*! version 2.1 mycmd
*! second marker
program define mycmd
	di "mycmd ran"
end
