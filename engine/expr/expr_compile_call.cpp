// Function calls: the fixed-signature tables of function_tables.cpp, then
// the special forms (optional arguments that change the opcode, argument
// types that choose it, pseudo-functions that compile to literals).
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/function_tables.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int kGetNameMax = 129;  // get()/nullmat() text, exclusive
constexpr int kInlistMax = 255;

// Special forms with one opcode per argument count. sig: argument types in
// written order (n, s, m); flags below; version limits inclusive.
enum : uint8_t {
    SF_COUNT = 1,       // the argument count is the operand word
    SF_WHOLE = 2,       // the whole text between the parentheses, one expression
    SF_NAMES = 4,       // arguments name scalars or matrices
    SF_FIRST_MAT = 8,   // a string first argument names a matrix
};

struct SpecialForm {
    const char *name;
    const char *sig;
    char result;  // 'n' or 's'
    int16_t code;
    uint8_t flags;
    int16_t ver_min;
    int16_t ver_max;
};

constexpr int16_t V0 = 0;
constexpr int16_t VMAX = 32767;

constexpr SpecialForm kSpecialForms[] = {
    {"string", "n", 's', 28, SF_COUNT, V0, VMAX},
    {"string", "ns", 's', 28, SF_COUNT, V0, VMAX},
    {"strofreal", "n", 's', 28, SF_COUNT, V0, VMAX},
    {"strofreal", "ns", 's', 28, SF_COUNT, V0, VMAX},
    {"substr", "snn", 's', 29, 0, V0, VMAX},
    {"udstrlen", "s", 'n', 405, 0, V0, VMAX},
    {"udsubstr", "snn", 's', 406, 0, V0, VMAX},
    {"stringleftcol", "sn", 's', 407, 0, V0, VMAX},
    {"stringrightcol", "sn", 's', 408, 0, V0, VMAX},
    {"ustrleft", "sn", 's', 409, 0, V0, VMAX},
    {"ustrright", "sn", 's', 410, 0, V0, VMAX},
    {"stringcharidxofcol", "sn", 'n', 411, 0, V0, VMAX},
    {"ustrfrom", "ssn", 's', 412, 0, V0, VMAX},
    {"ustrto", "ssn", 's', 413, 0, V0, VMAX},
    {"strtoname", "s", 's', 367, 0, V0, VMAX},
    {"strtoname", "sn", 's', 366, 0, V0, VMAX},
    {"word", "sn", 's', 213, 0, V0, VMAX},
    {"bofd", "sn", 'n', 375, 0, V0, VMAX},
    {"dofb", "ns", 'n', 374, 0, V0, VMAX},
    {"abbrev", "sn", 's', 183, 0, V0, VMAX},
    {"rownumb", "ms", 'n', 49, SF_FIRST_MAT, V0, VMAX},
    {"colnumb", "ms", 'n', 50, SF_FIRST_MAT, V0, VMAX},
    {"el", "mnn", 'n', 139, SF_FIRST_MAT, V0, VMAX},
    {"normalden", "n", 'n', 69, 0, V0, VMAX},
    {"normalden", "nn", 'n', 141, 0, V0, VMAX},
    {"normalden", "nnn", 'n', 218, 0, V0, VMAX},
    {"normd", "n", 'n', 69, 0, V0, 999},
    {"normd", "nn", 'n', 141, 0, V0, 999},
    {"normd", "nnn", 'n', 218, 0, V0, 999},
    {"normden", "n", 'n', 69, 0, V0, 999},
    {"normden", "nn", 'n', 141, 0, V0, 999},
    {"normden", "nnn", 'n', 218, 0, V0, 999},
    {"lnnormalden", "n", 'n', 254, 0, V0, VMAX},
    {"lnnormalden", "nn", 'n', 255, 0, V0, VMAX},
    {"lnnormalden", "nnn", 'n', 256, 0, V0, VMAX},
    {"lnormalden", "n", 'n', 254, 0, V0, VMAX},
    {"lnormalden", "nn", 'n', 255, 0, V0, VMAX},
    {"lnormalden", "nnn", 'n', 256, 0, V0, VMAX},
    {"lnnormald", "n", 'n', 254, 0, V0, VMAX},
    {"lnnormald", "nn", 'n', 255, 0, V0, VMAX},
    {"lnnormald", "nnn", 'n', 256, 0, V0, VMAX},
    {"lnormald", "n", 'n', 254, 0, V0, VMAX},
    {"lnormald", "nn", 'n', 255, 0, V0, VMAX},
    {"lnormald", "nnn", 'n', 256, 0, V0, VMAX},
    {"rnormal", "", 'n', 333, 0, V0, VMAX},
    {"rnormal", "n", 'n', 334, 0, V0, VMAX},
    {"rnormal", "nn", 'n', 335, 0, V0, VMAX},
    {"rnormal_kiss32", "", 'n', 456, 0, V0, VMAX},
    {"rnormal_kiss32", "n", 'n', 457, 0, V0, VMAX},
    {"rnormal_kiss32", "nn", 'n', 458, 0, V0, VMAX},
    {"rnormal_mt64", "", 'n', 459, 0, V0, VMAX},
    {"rnormal_mt64", "n", 'n', 460, 0, V0, VMAX},
    {"rnormal_mt64", "nn", 'n', 461, 0, V0, VMAX},
    {"date", "ss", 'n', 26, 0, V0, 999},
    {"date", "ssn", 'n', 142, 0, V0, 999},
    {"date", "ss", 'n', 308, 0, 1000, VMAX},
    {"date", "ssn", 'n', 309, 0, 1000, VMAX},
    {"daily", "ss", 'n', 26, 0, V0, 999},
    {"daily", "ssn", 'n', 142, 0, V0, 999},
    {"daily", "ss", 'n', 308, 0, 1000, VMAX},
    {"daily", "ssn", 'n', 309, 0, 1000, VMAX},
    {"clock", "ss", 'n', 304, 0, V0, VMAX},
    {"clock", "ssn", 'n', 305, 0, V0, VMAX},
    {"Clock", "ss", 'n', 306, 0, V0, VMAX},
    {"Clock", "ssn", 'n', 307, 0, V0, VMAX},
    {"yearly", "ss", 'n', 160, 0, V0, VMAX},
    {"yearly", "ssn", 'n', 161, 0, V0, VMAX},
    {"halfyearly", "ss", 'n', 162, 0, V0, VMAX},
    {"halfyearly", "ssn", 'n', 163, 0, V0, VMAX},
    {"quarterly", "ss", 'n', 164, 0, V0, VMAX},
    {"quarterly", "ssn", 'n', 165, 0, V0, VMAX},
    {"monthly", "ss", 'n', 166, 0, V0, VMAX},
    {"monthly", "ssn", 'n', 167, 0, V0, VMAX},
    {"weekly", "ss", 'n', 168, 0, V0, VMAX},
    {"weekly", "ssn", 'n', 169, 0, V0, VMAX},
    {"subinstr", "sssn", 's', 176, 0, V0, VMAX},
    {"subinword", "sssn", 's', 177, 0, V0, VMAX},
    {"plural", "ns", 's', 202, 0, V0, VMAX},
    {"plural", "nss", 's', 203, 0, V0, VMAX},
    {"mreldif", "mm", 'n', 46, SF_NAMES, V0, VMAX},
    {"invnorm", "n", 'n', 59, SF_WHOLE, V0, VMAX},
    {"filewrite", "ss", 'n', 389, 0, V0, VMAX},
    {"filewrite", "ssn", 'n', 390, 0, V0, VMAX},
    {"norm", "n", 'n', 58, SF_WHOLE, V0, 999},
    {"lnfact", "n", 'n', 106, SF_WHOLE, V0, 999},
    {"Binomial", "nnn", 'n', 260, 0, V0, 1000},
    {"lnwishartden", "nmm", 'n', 400, SF_NAMES, V0, VMAX},
    {"lniwishartden", "nmm", 'n', 401, SF_NAMES, V0, VMAX},
    {"lnmvnormalden", "mmm", 'n', 402, SF_NAMES, V0, VMAX},
    {"ustrlen", "s", 'n', 398, 0, V0, VMAX},
    {"ulength", "s", 'n', 398, 0, V0, VMAX},
    {"ustrinvalidcnt", "s", 'n', 399, 0, V0, VMAX},
    {"ustrtohex", "s", 's', 414, 0, V0, VMAX},
    {"ustrtohex", "sn", 's', 415, 0, V0, VMAX},
    {"ustrtoname", "s", 's', 416, 0, V0, VMAX},
    {"ustrtoname", "sn", 's', 417, 0, V0, VMAX},
    {"ustrreverse", "s", 's', 418, 0, V0, VMAX},
    {"ustrpos", "ss", 'n', 419, 0, V0, VMAX},
    {"ustrpos", "ssn", 'n', 454, 0, V0, VMAX},
    {"ustrfindfirst", "ss", 'n', 419, 0, V0, VMAX},
    {"ustrfindfirst", "ssn", 'n', 454, 0, V0, VMAX},
    {"ustrupper", "s", 's', 452, 0, V0, VMAX},
    {"ustrupper", "ss", 's', 420, 0, V0, VMAX},
    {"uupper", "s", 's', 452, 0, V0, VMAX},
    {"uupper", "ss", 's', 420, 0, V0, VMAX},
    {"ustrlower", "s", 's', 453, 0, V0, VMAX},
    {"ustrlower", "ss", 's', 421, 0, V0, VMAX},
    {"ulower", "s", 's', 453, 0, V0, VMAX},
    {"ulower", "ss", 's', 421, 0, V0, VMAX},
    {"ustrnormalize", "ss", 's', 422, 0, V0, VMAX},
    {"ustrregexm", "ss", 'n', 423, 0, V0, VMAX},
    {"ustrregexm", "ssn", 'n', 443, 0, V0, VMAX},
    {"ustrregexrf", "sss", 's', 424, 0, V0, VMAX},
    {"ustrregexrf", "sssn", 's', 444, 0, V0, VMAX},
    {"ustrregexra", "sss", 's', 425, 0, V0, VMAX},
    {"ustrregexra", "sssn", 's', 445, 0, V0, VMAX},
    {"ustrregexs", "n", 's', 426, 0, V0, VMAX},
    {"ustrrtrim", "s", 's', 430, 0, V0, VMAX},
    {"ustrtrim", "s", 's', 431, 0, V0, VMAX},
    {"ustrltrim", "s", 's', 440, 0, V0, VMAX},
    {"ustrunescape", "s", 's', 437, 0, V0, VMAX},
    {"ustrsortkey", "s", 's', 432, 0, V0, VMAX},
    {"ustrsortkey", "ss", 's', 450, 0, V0, VMAX},
    {"ustrcompare", "ss", 'n', 433, 0, V0, VMAX},
    {"ustrcompare", "sss", 'n', 451, 0, V0, VMAX},
    {"ustrfix", "s", 's', 434, 0, V0, VMAX},
    {"ustrfix", "ss", 's', 435, 0, V0, VMAX},
    {"usubstr", "snn", 's', 436, 0, V0, VMAX},
    {"ustrtitle", "s", 's', 438, 0, V0, VMAX},
    {"ustrtitle", "ss", 's', 439, 0, V0, VMAX},
    {"ustrrpos", "ss", 'n', 441, 0, V0, VMAX},
    {"ustrrpos", "ssn", 'n', 455, 0, V0, VMAX},
    {"ustrfindlast", "ss", 'n', 441, 0, V0, VMAX},
    {"ustrfindlast", "ssn", 'n', 455, 0, V0, VMAX},
    {"ustrreplace", "sssn", 's', 442, 0, V0, VMAX},
    {"usubinstr", "sssn", 's', 442, 0, V0, VMAX},
    {"ustrwordcount", "s", 'n', 446, 0, V0, VMAX},
    {"ustrwordcount", "ss", 'n', 447, 0, V0, VMAX},
    {"ustrwordcnt", "s", 'n', 446, 0, V0, VMAX},
    {"ustrwordcnt", "ss", 'n', 447, 0, V0, VMAX},
    {"ustrword", "sn", 's', 448, 0, V0, VMAX},
    {"ustrword", "sns", 's', 449, 0, V0, VMAX},
    {"logistic", "n", 'n', 478, 0, V0, VMAX},
    {"logistic", "nn", 'n', 479, 0, V0, VMAX},
    {"logistic", "nnn", 'n', 480, 0, V0, VMAX},
    {"logisticden", "n", 'n', 481, 0, V0, VMAX},
    {"logisticden", "nn", 'n', 482, 0, V0, VMAX},
    {"logisticden", "nnn", 'n', 483, 0, V0, VMAX},
    {"logistictail", "n", 'n', 484, 0, V0, VMAX},
    {"logistictail", "nn", 'n', 485, 0, V0, VMAX},
    {"logistictail", "nnn", 'n', 486, 0, V0, VMAX},
    {"invlogistic", "n", 'n', 487, 0, V0, VMAX},
    {"invlogistic", "nn", 'n', 488, 0, V0, VMAX},
    {"invlogistic", "nnn", 'n', 489, 0, V0, VMAX},
    {"invlogistictail", "n", 'n', 490, 0, V0, VMAX},
    {"invlogistictail", "nn", 'n', 491, 0, V0, VMAX},
    {"invlogistictail", "nnn", 'n', 492, 0, V0, VMAX},
    {"rlogistic", "", 'n', 493, 0, V0, VMAX},
    {"rlogistic", "n", 'n', 494, 0, V0, VMAX},
    {"rlogistic", "nn", 'n', 495, 0, V0, VMAX},
    {"uchar", "n", 's', 496, 0, V0, VMAX},
    {"runiform", "", 'n', 501, 0, V0, VMAX},
    {"runiform", "nn", 'n', 502, 0, V0, VMAX},
    {"runiform_kiss32", "", 'n', 428, 0, V0, VMAX},
    {"runiform_kiss32", "nn", 'n', 503, 0, V0, VMAX},
    {"runiform_mt64", "", 'n', 429, 0, V0, VMAX},
    {"runiform_mt64", "nn", 'n', 504, 0, V0, VMAX},
    {"ustrcompareex", "sssnnnnnnn", 'n', 505, 0, V0, VMAX},
    {"ustrsortkeyex", "ssnnnnnnn", 's', 506, 0, V0, VMAX},
    {"printablebytes", "s", 's', 507, 0, V0, VMAX},
    {"collatorversion", "s", 's', 508, 0, V0, VMAX},
    {"collatorlocale", "sn", 's', 509, 0, V0, VMAX},
    {"wordbreaklocale", "sn", 's', 510, 0, V0, VMAX},
    {"tobytes", "s", 's', 511, 0, V0, VMAX},
    {"tobytes", "sn", 's', 512, 0, V0, VMAX},
    {"weibull", "nnn", 'n', 513, 0, V0, VMAX},
    {"weibull", "nnnn", 'n', 514, 0, V0, VMAX},
    {"weibulltail", "nnn", 'n', 515, 0, V0, VMAX},
    {"weibulltail", "nnnn", 'n', 516, 0, V0, VMAX},
    {"weibullden", "nnn", 'n', 517, 0, V0, VMAX},
    {"weibullden", "nnnn", 'n', 518, 0, V0, VMAX},
    {"invweibull", "nnn", 'n', 519, 0, V0, VMAX},
    {"invweibull", "nnnn", 'n', 520, 0, V0, VMAX},
    {"invweibulltail", "nnn", 'n', 521, 0, V0, VMAX},
    {"invweibulltail", "nnnn", 'n', 522, 0, V0, VMAX},
    {"weibullph", "nnn", 'n', 523, 0, V0, VMAX},
    {"weibullph", "nnnn", 'n', 524, 0, V0, VMAX},
    {"weibullphtail", "nnn", 'n', 525, 0, V0, VMAX},
    {"weibullphtail", "nnnn", 'n', 526, 0, V0, VMAX},
    {"weibullphden", "nnn", 'n', 527, 0, V0, VMAX},
    {"weibullphden", "nnnn", 'n', 528, 0, V0, VMAX},
    {"invweibullph", "nnn", 'n', 529, 0, V0, VMAX},
    {"invweibullph", "nnnn", 'n', 530, 0, V0, VMAX},
    {"invweibullphtail", "nnn", 'n', 531, 0, V0, VMAX},
    {"invweibullphtail", "nnnn", 'n', 532, 0, V0, VMAX},
    {"rweibull", "nn", 'n', 533, 0, V0, VMAX},
    {"rweibull", "nnn", 'n', 535, 0, V0, VMAX},
    {"rweibullph", "nn", 'n', 534, 0, V0, VMAX},
    {"rweibullph", "nnn", 'n', 536, 0, V0, VMAX},
    {"exponential", "nn", 'n', 537, 0, V0, VMAX},
    {"exponentialtail", "nn", 'n', 538, 0, V0, VMAX},
    {"exponentialden", "nn", 'n', 539, 0, V0, VMAX},
    {"invexponential", "nn", 'n', 540, 0, V0, VMAX},
    {"invexponentialtail", "nn", 'n', 541, 0, V0, VMAX},
    {"rexponential", "n", 'n', 542, 0, V0, VMAX},
    {"rlogistic_kiss32", "", 'n', 543, 0, V0, VMAX},
    {"rlogistic_kiss32", "n", 'n', 544, 0, V0, VMAX},
    {"rlogistic_kiss32", "nn", 'n', 545, 0, V0, VMAX},
    {"rlogistic_mt64", "", 'n', 546, 0, V0, VMAX},
    {"rlogistic_mt64", "n", 'n', 547, 0, V0, VMAX},
    {"rlogistic_mt64", "nn", 'n', 548, 0, V0, VMAX},
    {"rweibull_kiss32", "nn", 'n', 549, 0, V0, VMAX},
    {"rweibull_kiss32", "nnn", 'n', 551, 0, V0, VMAX},
    {"rweibull_mt64", "nn", 'n', 550, 0, V0, VMAX},
    {"rweibull_mt64", "nnn", 'n', 552, 0, V0, VMAX},
    {"rweibullph_kiss32", "nn", 'n', 553, 0, V0, VMAX},
    {"rweibullph_kiss32", "nnn", 'n', 555, 0, V0, VMAX},
    {"rweibullph_mt64", "nn", 'n', 554, 0, V0, VMAX},
    {"rweibullph_mt64", "nnn", 'n', 556, 0, V0, VMAX},
    {"rexponential_kiss32", "n", 'n', 557, 0, V0, VMAX},
    {"rexponential_mt64", "n", 'n', 558, 0, V0, VMAX},
    {"bstrlen", "s", 'n', 24, 0, V0, VMAX},
    {"bsubstr", "snn", 's', 29, 0, V0, VMAX},
    {"byte_to_charlead", "sn", 'n', 559, 0, V0, VMAX},
    {"byte_to_charend", "sn", 'n', 560, 0, V0, VMAX},
    {"byteleftadj", "sn", 'n', 561, 0, V0, VMAX},
    {"ubsubstr", "snn", 's', 562, 0, V0, VMAX},
    {"uisletter", "s", 'n', 563, 0, V0, VMAX},
    {"uisdigit", "s", 'n', 564, 0, V0, VMAX},
    {"isascii", "s", 'n', 565, 0, V0, VMAX},
};

struct ConstFunc {
    const char *name;
    double (*value)();
};

double c_maxlong() { return 2147483620.0; }
double c_minlong() { return -2147483647.0; }
double c_maxint() { return 32740.0; }
double c_minint() { return -32767.0; }
double c_maxbyte() { return 100.0; }
double c_minbyte() { return -127.0; }

constexpr ConstFunc kConstFuncs[] = {
    {"maxdouble", maxdouble},   {"mindouble", mindouble}, {"epsdouble", epsdouble},
    {"smallestdouble", smallestdouble}, {"maxfloat", maxfloat}, {"minfloat", minfloat},
    {"epsfloat", epsfloat},     {"maxlong", c_maxlong},   {"minlong", c_minlong},
    {"maxint", c_maxint},       {"minint", c_minint},     {"maxbyte", c_maxbyte},
    {"minbyte", c_minbyte},
};

int type_of(char c) {
    return c == 's' ? EXPR_TYPE_STR : c == 'm' ? EXPR_TYPE_MAT : EXPR_TYPE_NUM;
}

bool is(const char *name, const char *word) { return std::strcmp(name, word) == 0; }

// Compiles the arguments with dataset mode off and names-only on.
int args_as_names(const char *open, const char *end, int *count) {
    const ExprFlags saved = expr_flags;
    expr_flags.dataset_mode = 0;
    expr_flags.names_only = 1;
    expr_flags.matrix_names = 1;
    int rc = expr_args(open, end, true, count);
    expr_flags.dataset_mode = saved.dataset_mode;
    expr_flags.names_only = saved.names_only;
    expr_flags.matrix_names = saved.matrix_names;
    return rc;
}

int count_args(const char *open, const char *end, int *count) {
    return expr_args(open, end, false, count);
}

int compile_row(const ExprFuncSpec &row, const char *open, const char *end) {
    if (row.nargs == 1) {
        if (int rc = expr_compile_sub(open + 1, end - 1)) return rc;
    } else {
        int n = 0;
        if (int rc = expr_args(open, end, true, &n)) return rc;
        if (n != row.nargs) return error(198);
    }
    if (int rc = expr_pop_types(row.argtype, row.nargs)) return rc;
    return expr_emit(row.code, -1, row.result);
}

// Long lists are counted before they are compiled, so too many arguments
// report as such and not as an overlong expression.
int compile_vararg(const ExprVarargSpec &row, const char *open, const char *end) {
    int n = 0;
    if (int rc = count_args(open, end, &n)) return rc;
    if (n < row.min_args || n > row.max_args) return error(198);
    if (int rc = expr_args(open, end, true, &n)) return rc;
    if (int rc = expr_pop_types(row.argtype, n)) return rc;
    return expr_emit(row.code, n, row.result);
}

int compile_matrix_arg(const ExprMatrixArgSpec &row, const char *open, const char *end) {
    int n = 0;
    if (int rc = args_as_names(open, end, &n)) return rc;
    if (n != 1) return error(198);
    if (int rc = expr_str_to_matrix()) return rc;
    if (int rc = expr_pop_types(EXPR_TYPE_MAT, 1)) return rc;
    return expr_emit(row.code, -1, EXPR_TYPE_NUM);
}

int compile_matmode(const ExprMatmodeSpec &row, const char *open, const char *end) {
    int n = 0;
    if (int rc = expr_args(open, end, true, &n)) return rc;
    if (n != row.nargs) return error(198);
    if (int rc = expr_pop_types(row.argtype, n)) return rc;
    expr_state->prog->has_matrix_ops = 1;
    return expr_emit(row.code, -1, EXPR_TYPE_MAT);
}

// get() and nullmat(): the text names a matrix and is not compiled.
int compile_get(bool is_get, const char *open, const char *end) {
    std::string text(open + 1, end - 1);
    if (text.size() >= static_cast<size_t>(kGetNameMax)) return error(198);
    if (int rc = expr_emit_text(text.c_str())) return rc;
    if (int rc = expr_str_to_matrix()) return rc;
    if (!is_get) return 0;
    if (int rc = expr_pop_types(EXPR_TYPE_MAT, 1)) return rc;
    expr_state->prog->has_matrix_ops = 1;
    return expr_emit(EXOP_MAT_GET, -1, EXPR_TYPE_MAT);
}

// The rows of a special form that apply under the version in force; 1 when
// the name is one, 0 otherwise.
int compile_special_row(const char *name, const char *open, const char *end, bool *found) {
    const SpecialForm *first = nullptr;
    for (const SpecialForm &f : kSpecialForms) {
        if (!is(f.name, name)) continue;
        if (version_in_force < f.ver_min || version_in_force > f.ver_max) continue;
        first = &f;
        break;
    }
    *found = first != nullptr;
    if (first == nullptr) return 0;
    int n = 0;
    if (first->flags & SF_WHOLE) {
        if (int rc = expr_compile_sub(open + 1, end - 1)) return rc;
        n = 1;
    } else if (first->flags & SF_NAMES) {
        if (int rc = args_as_names(open, end, &n)) return rc;
    } else {
        const uint8_t saved = expr_flags.matrix_names;
        expr_flags.matrix_names = (first->flags & SF_FIRST_MAT) != 0;
        int rc = expr_args(open, end, true, &n);
        expr_flags.matrix_names = saved;
        if (rc) return rc;
    }
    const SpecialForm *row = nullptr;
    for (const SpecialForm &f : kSpecialForms) {
        if (!is(f.name, name)) continue;
        if (version_in_force < f.ver_min || version_in_force > f.ver_max) continue;
        if (static_cast<int>(std::strlen(f.sig)) == n) {
            row = &f;
            break;
        }
    }
    if (row == nullptr) return error(198);
    if (row->flags & SF_FIRST_MAT)
        if (int rc = expr_str_to_matrix()) return rc;
    // The matrix command's mreldif() takes its denominator from the first
    // matrix; the mark tells the run which expression it is in.
    if ((row->flags & SF_NAMES) && expr_flags.matrix_mode && std::strspn(row->sig, "m") == static_cast<size_t>(n))
        expr_state->prog->has_matrix_ops = 1;
    // The first argument is on top of the type stack.
    for (const char *t = row->sig; *t; ++t)
        if (int rc = expr_pop_types(type_of(*t), 1)) return rc;
    return expr_emit(row->code, (row->flags & SF_COUNT) ? n : -1, type_of(row->result));
}

// cond(n, x, x[, x]): the second argument's type chooses the opcode.
int compile_cond(const char *open, const char *end) {
    int n = 0;
    if (int rc = expr_args(open, end, true, &n)) return rc;
    if (n < 3 || n > 4) return error(198);
    const ExprCompileState *st = expr_state;
    const int second = st->types[st->depth - 2];
    if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
    if (second == EXPR_TYPE_STR) {
        if (int rc = expr_pop_types(EXPR_TYPE_STR, n - 1)) return rc;
        return expr_emit(EXOP_COND_STR, n, EXPR_TYPE_STR);
    }
    if (int rc = expr_pop_types(EXPR_TYPE_NUM, n - 1)) return rc;
    return expr_emit(EXOP_COND_NUM, n, EXPR_TYPE_NUM);
}

// inrange() and inlist(): the second argument's type chooses the opcode.
int compile_in(bool list, const char *open, const char *end) {
    int n = 0;
    if (int rc = count_args(open, end, &n)) return rc;
    if (list ? (n < 2 || n > kInlistMax) : n != 3) return error(198);
    if (int rc = expr_args(open, end, true, &n)) return rc;
    const ExprCompileState *st = expr_state;
    const int type = st->types[st->depth - 2] == EXPR_TYPE_STR ? EXPR_TYPE_STR : EXPR_TYPE_NUM;
    if (int rc = expr_pop_types(type, n)) return rc;
    if (list)
        return expr_emit(type == EXPR_TYPE_STR ? EXOP_INLIST_STR : EXOP_INLIST_NUM, n,
                         EXPR_TYPE_NUM);
    return expr_emit(type == EXPR_TYPE_STR ? EXOP_INRANGE_STR : EXOP_INRANGE_NUM, -1,
                     EXPR_TYPE_NUM);
}

int compile_sum(const char *open, const char *end) {
    ExprProgram *prog = expr_state->prog;
    const int next = prog->last_sum + 1;
    if (next >= EXPR_SUMS) {
        out_class = OUT_ERROR;
        out_text("too many sum() functions\n");
        return 130;
    }
    prog->last_sum = next;
    if (int rc = expr_compile_sub(open + 1, end - 1)) return rc;
    if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
    return expr_emit(EXOP_SUM, next + 1, EXPR_TYPE_NUM);
}

int compile_missing(const char *open, const char *end) {
    if (expr_flags.inside_missing) {
        out_class = OUT_ERROR;
        out_text("missing() may not be nested within missing()\n");
        return error(198);
    }
    expr_flags.inside_missing = 1;
    int n = 0;
    int rc = expr_args(open, end, true, &n);
    expr_flags.inside_missing = 0;
    if (rc != 0) return rc;
    if ((rc = expr_emit(EXOP_MISSING_BEGIN, -1, EXPR_NO_RESULT))) return rc;
    for (int i = 0; i < n; ++i) {
        const int t = expr_top_type();
        if (t == EXPR_TYPE_NUM) {
            expr_pop_types(EXPR_TYPE_NUM, 1);
            rc = expr_emit(EXOP_MISSING_NUM, -1, EXPR_NO_RESULT);
        } else if (t == EXPR_TYPE_STR) {
            expr_pop_types(EXPR_TYPE_STR, 1);
            rc = expr_emit(EXOP_MISSING_STR, -1, EXPR_NO_RESULT);
        } else {
            rc = error(109);
        }
        if (rc != 0) return rc;
    }
    return expr_emit(EXOP_MISSING_END, -1, EXPR_TYPE_NUM);
}

// scalar(), matrix(), variable(): the inner text under other name rules.
int compile_under_names(bool dataset, const char *open, const char *end) {
    const ExprFlags saved = expr_flags;
    expr_flags.dataset_mode = dataset;
    expr_flags.names_only = 1;
    int rc = expr_compile_sub(open + 1, end - 1);
    expr_flags.dataset_mode = saved.dataset_mode;
    expr_flags.names_only = saved.names_only;
    return rc;
}

int compile_no_args_literal(double value, const char *open, const char *end) {
    int n = 0;
    if (int rc = count_args(open, end, &n)) return rc;
    if (n != 0) return error(198);
    return expr_emit_num(value);
}

int unknown_function(const char *name) {
    char msg[EXPR_NAME_MAX + 32];
    std::snprintf(msg, sizeof msg, "unknown function %s()\n", name);
    out_class = OUT_ERROR;
    // display may have written part of a line before the expression.
    out_line_break();
    out_text(msg);
    return 133;
}

// The special forms with rules of their own; *found false when the name is
// none of them.
int compile_special(const char *name, const char *open, const char *end, bool *found) {
    *found = true;
    if (is(name, "cond")) return compile_cond(open, end);
    if (is(name, "sum")) return compile_sum(open, end);
    if (is(name, "scalar") || is(name, "matrix")) return compile_under_names(false, open, end);
    if (is(name, "variable")) return compile_under_names(true, open, end);
    if (is(name, "r")) return expr_result_ref(3, open, end);
    if (is(name, "return")) return expr_result_ref(4, open, end);
    if (is(name, "e")) return expr_result_ref(5, open, end);
    if (is(name, "s")) return expr_result_ref(6, open, end);
    if (is(name, "_caller")) return compile_no_args_literal(caller_version / 100.0, open, end);
    if (is(name, "has_eprop")) return expr_has_eprop(open, end);
    if (is(name, "missing") || is(name, "mi")) return compile_missing(open, end);
    if (name[0] != 0 && name[1] == 0 && std::strchr("dhmqwy", name[0]))
        return expr_period_literal(name[0], open, end);
    if (name[0] == 't' && name[1] != 0 && name[2] == 0 && std::strchr("Ccdhmqw", name[1]))
        return expr_t_literal(name[1], open, end);
    if (is(name, "tin")) return expr_tin_twithin(false, open, end);
    if (is(name, "twithin")) return expr_tin_twithin(true, open, end);
    if (is(name, "inrange")) return compile_in(false, open, end);
    if (is(name, "inlist")) return compile_in(true, open, end);
    if (is(name, "byteorder")) return compile_no_args_literal(2, open, end);
    for (const ConstFunc &c : kConstFuncs)
        if (is(name, c.name)) return expr_const_func(c.value(), open, end);
    if (is(name, "c")) return expr_c_name(open, end);
    return compile_special_row(name, open, end, found);
}

}  // namespace

int expr_compile_call(const char *name, const char *open, const char *end) {
    if (const ExprFuncSpec *row = expr_func_find(name)) return compile_row(*row, open, end);
    if (version_in_force < 700) {
        for (const ExprFuncSpec *row = expr_old_func_table; row->code != 0; ++row)
            if (is(row->name, name) && row->max_version >= version_in_force)
                return compile_row(*row, open, end);
    }
    if (const ExprVarargSpec *row = expr_vararg_find(name)) return compile_vararg(*row, open, end);
    if (const ExprMatrixArgSpec *row = expr_matrix_arg_find(name))
        return compile_matrix_arg(*row, open, end);
    if (expr_flags.matrix_mode) {
        if (const ExprMatmodeSpec *row = expr_matmode_find(name))
            return compile_matmode(*row, open, end);
        if (is(name, "sweep")) {
            int n = 0;
            if (int rc = expr_args(open, end, true, &n)) return rc;
            if (n != 2) return error(198);
            if (int rc = expr_pop_types(EXPR_TYPE_MAT, 1)) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
            expr_state->prog->has_matrix_ops = 1;
            return expr_emit(EXOP_MAT_SWEEP, -1, EXPR_TYPE_MAT);
        }
        if (is(name, "get")) return compile_get(true, open, end);
        if (is(name, "nullmat")) return compile_get(false, open, end);
    }
    bool found = false;
    int rc = compile_special(name, open, end, &found);
    if (found) return rc;
    return unknown_function(name);
}

namespace {

// Whether name followed by "(" is written in [b, e) as a name of its own.
bool written_in(const char *name, const char *b, const char *e) {
    const size_t n = std::strlen(name);
    auto is_name_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    for (const char *p = b; p + n < e; ++p) {
        if (std::memcmp(p, name, n) != 0) continue;
        if (p > b && is_name_char(p[-1])) continue;
        const char *q = p + n;
        while (q < e && *q == ' ') ++q;
        if (q < e && *q == '(') return true;
    }
    return false;
}

}  // namespace

const char *expr_function_name_of(int opcode, const char *text, const char *text_end) {
    if (opcode <= 0) return nullptr;
    const char *first = nullptr;
    // Synonyms share an opcode: the one the expression used wins.
    auto consider = [&](const char *name) {
        if (!first) first = name;
        return text && text_end && text < text_end && written_in(name, text, text_end);
    };
    for (const ExprFuncSpec *r = expr_func_table; r->code != 0; ++r)
        if (r->code == opcode && consider(r->name)) return r->name;
    for (const SpecialForm &f : kSpecialForms)
        if (f.code == opcode && consider(f.name)) return f.name;
    for (const ExprVarargSpec *r = expr_vararg_table; r->code != 0; ++r)
        if (r->code == opcode && consider(r->name)) return r->name;
    for (const ExprMatrixArgSpec *r = expr_matrix_arg_table; r->code != 0; ++r)
        if (r->code == opcode && consider(r->name)) return r->name;
    for (const ExprMatmodeSpec *r = expr_matmode_table; r->code != 0; ++r)
        if (r->code == opcode && consider(r->name)) return r->name;
    for (const ExprFuncSpec *r = expr_old_func_table; r->code != 0; ++r)
        if (r->code == opcode && consider(r->name)) return r->name;
    return first;
}
