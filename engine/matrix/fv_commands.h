// Commands over factor-variable term lists: fvexpand expands a varlist into
// its columns (r(varlist), r(fvops), r(tsops)) over the if/in sample.
//
// Needs: the term list (fv_termlist.h), the standard parse, r() results.
#pragma once

int fvexpand_cmd(int mode);
