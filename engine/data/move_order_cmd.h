// move varname1 varname2 (the first takes the second's position) and
// _order varlist (the listed variables first, in the listed order, each
// once; the others keep their relative order).
//
// Needs: the standard parse and dsa_move_var.
#pragma once

int move_cmd(int mode);
int order_cmd(int mode);
