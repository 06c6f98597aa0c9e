// Short internal commands with which the margins programs and their dialogs
// ask about, or adjust marks in, the names of a matrix (by default the
// coefficient names of the estimation results):
//
//   _ms_op_info name: r(fvops) and r(tsops), whether any element uses
//       factor-variable notation or time-series operators;
//   _ms_findomitted bname vname [, nocheck]: marks omitted every element
//       whose coefficient and variance are both exactly 0 (in vname's names
//       too unless nocheck; with check the names must agree, else 507);
//   _ms_omit_unset name [, row]: clears the omitted and base marks;
//   _ms_dlg_list_test [, flist clist atlist mlist]: the name lists of the
//       dialogs (factor variables, continuous variables, both, or the
//       margins list of factor interactions) as r(1).. and r(k);
//   _ms_check_varlist varlist: every variable and factor level must be a
//       coefficient (111 "... not found in list of covariates");
//   _ms_extract_varlist varlist [, equation(eq) noomitted nofatal noisily
//       matrix(name)]: the elements a varlist names, in element order.
//
// Matrix words: b (plain), r(b), e(b); e(b), e(_b), e(V), e(VCE) are the
// coefficient names and e(Cns) is refused (198).
//
// Needs: the stripe store and the stripe-element parser, the term lists
// of varlists, the matrix store, r() results.
#pragma once
#include <string>

#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stripe_spec.h"

// Where the names of a matrix word live: the stripe's pool name and kind,
// and the matrix's namespace and name.
struct MsStripeRef {
    std::string name;
    int kind = 0;
    int ns = 0;
    std::string matrix;
    bool coef = false;
};
// word "" is the coefficient names. 0 or 198 (message written).
int ms_stripe_ref(const std::string &word, bool row, MsStripeRef *ref);
// The reference and its elements: 0, 198, or 111 after "matrix not found".
int ms_stripe_get(const std::string &word, bool row, MsStripeRef *ref, Stripe *s);
// The command line "name [, row]" read and looked up: 0, the name word's or
// the option parser's code, or ms_stripe_get's.
int ms_read_name_row(MsStripeRef *ref, Stripe *s);

// The element is omitted: marked "o" on itself or a member, or a base level.
bool ms_spec_omitted(const MatStripeSpec &spec);

int ms_op_info_cmd(int mode);
int ms_findomitted_cmd(int mode);
int ms_omit_unset_cmd(int mode);
int ms_dlg_list_test_cmd(int mode);
int ms_check_varlist_cmd(int mode);
int ms_extract_varlist_cmd(int mode);
