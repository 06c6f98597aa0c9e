* System values, by-group functions, saved results and the memory-failure hook.
display _N, _rc, _cons, sum(3)
display _by(), _bylastcall(), _byindex(), _byn1(), _byn2()
display _result(1), _result(.a), dofd(.b), dofd(5)
display missing(.z), missing(0, "")
* every fifth call fails as memory would; a failed number shows as "."
display invokememoryerror(), invokememoryerror(), invokememoryerror(), invokememoryerror()
display invokememoryerror()
display invokememoryerror()
