// Commands over factor-variable term lists: fvexpand expands a varlist into
// its columns over the if/in sample (r(varlist), r(fvops), r(tsops));
// _fvparse, _lvparse and _anovaparse return the terms as parsed with their counts; unopvarlist the
// variables without their operators; _fv_check_depvar refuses factor
// variables and interactions among dependent variables; _fvsum summarises
// a list's columns over a weighted sample; _strip_contrast removes coding
// operators and base specifications (margin runs margins); _fv_term_info describes each
// term (type, levels, base, means) as r() results; _fvisclear checks that no term
// list outlived its command; _check_eclass
// insists on estimation results.
//
// Needs: the term list (fv_termlist.h), the standard parse, r() results.
#pragma once

constexpr int FV_DEPNAME_SIZE = 129;   // depname(): one word of at most 128 bytes

int fvexpand_cmd(int mode);
// Forms of the parse commands: _fvparse, _lvparse (latent names too) and
// _anovaparse ("/" and nesting "|").
constexpr int FVPARSE_FV = 0;
constexpr int FVPARSE_LATENT = 1;
constexpr int FVPARSE_ANOVA = 2;
int fvparse_cmd(int form);
int unopvarlist_cmd(int mode);
int fv_check_depvar_cmd(int mode);
int fvsum_cmd(int mode);
int fv_term_info_cmd(int mode);
int strip_contrast_cmd(int mode);
// The same against the coefficient names (301 without estimation results),
// with "_at" or "_predict" accepted as well.
int ms_strip_contrast_cmd(int mode);
int at_strip_contrast_cmd(int mode);
int pred_strip_contrast_cmd(int mode);
int margin_cmd(int mode);
int fvisclear_cmd(int mode);
int check_eclass_cmd(int mode);
