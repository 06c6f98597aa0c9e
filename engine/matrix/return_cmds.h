// The commands through which programs hand back results: return (r-class
// programs), sreturn (s-class) and ereturn (e-class, with post, repost,
// list, display and clear), and the matrix forms that move a plain matrix
// into return() or e().
//
// Posting subcommands check the running program's class (151, 152, 153);
// the listings and clear do not.
//
// Needs: the stores, the listings, the macro definer, the parse record and
// expression evaluator, the matrix store.
#pragma once

int return_cmd(int mode);
int sreturn_cmd(int mode);
int ereturn_cmd(int mode);
// return matrix / ereturn matrix: store 'R' or 'e'.
int result_matrix_cmd(char store, int stamp);
int ereturn_display_cmd();
