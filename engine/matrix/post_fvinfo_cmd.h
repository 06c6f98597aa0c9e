// _post_fvinfo name: the square plain matrix name becomes the design
// matrix "H" of the estimation results (a dense copy; the old H is
// dropped). 111 when name is not a matrix, 322 when it is not square; an
// empty matrix changes nothing.
//
// Needs: the matrix store.
#pragma once

int post_fvinfo_cmd(int mode);
