// Term lists of factor-variable varlists (i.grp, ib3.grp, c.x#i.grp, a##b,
// o.x, 2.grp): the terms as parsed, the levels of each factor variable over
// a sample, the cells of each interaction and the columns (implied
// variables) of the design they stand for, with base and omitted marks.
//
// A list is built in three steps: fv_toc_parse reads the text into terms,
// fv_toc_tabulate finds the levels over the observations of a parse record
// (its if, in and weights), fv_toc_build_columns lays out the columns.
// Levels are kept as doubles so that values above 2^24 stay distinct; only
// observations of the sample ever create a level.
//
// Needs: the operator-prefix parser, variable lookup and wildcard
// expansion, the dataset store, the parse record's sample and weights.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/syntax/tsop.h"

struct ParseRecord;

constexpr int FV_MEMBERS_MAX = 8;        // factor or continuous members of one interaction
constexpr int FV_NEST_MAX = 16;          // nesting of parenthesised groups

enum FvTermKind : int32_t { FV_TERM_SIMPLE = 0, FV_TERM_FACTOR = 1, FV_TERM_LATENT = 2, FV_TERM_INTERACTION = 3 };

constexpr int FV_LEVEL_VARS_MAX = 8;     // level variables of one latent name

// What a list may hold beyond factor-variable notation: "/" after a term
// and "|" between interaction members (nesting, for anova lists), and
// latent-variable names (structural models). Latent terms only come from
// lists parsed with latent_allowed; they have no columns of data.
struct FvParseOpts {
    bool nest_allowed = false;
    bool latent_allowed = false;
};

enum FvBaseRule : int32_t {
    FV_BASE_DEFAULT = 0, FV_BASE_FIRST = 1, FV_BASE_FREQUENT = 2, FV_BASE_LAST = 3,
    FV_BASE_POSITION = 4, FV_BASE_VALUE = 5, FV_BASE_NONE = 6,
};

struct FvFactor {
    int32_t varno = 0;
    std::string ts;                 // time-series operator text (L, L2D ...), empty for none
    TsOp tsop{};
    int32_t base_rule = FV_BASE_DEFAULT;
    double base_param = 0;          // position or value
    int32_t base_pos = -1;          // 0-based position of the base level, -1 none
    bool levels_fixed = false;      // later tabulations keep only the listed levels
    bool tabulated = false;
    int32_t contrast = 0;           // coding operator, 0 none
    bool base_written = false;      // the list itself gave a base
    std::vector<double> levels;     // ascending
    std::vector<double> sumw;
    std::vector<uint8_t> flags;     // 1: base or omitted
};

struct FvMember {
    int32_t varno = 0;
    bool omit = false;              // o. on a continuous member
    std::string ts;                 // time-series operator text of a continuous member
    TsOp tsop{};
};

struct FvTerm {
    int32_t kind = FV_TERM_SIMPLE;
    bool omit = false;                  // o. on a simple term
    int32_t varno = 0;                  // simple term
    std::string ts;                     // simple term's time-series operator text
    TsOp tsop{};
    int32_t factor = -1;                // factor term: index into FvToc::factors
    std::vector<int32_t> factors;       // interaction: factor members
    std::vector<FvMember> conts;        // interaction: continuous members
    std::vector<std::vector<int32_t>> cells;  // per cell the level position of each factor member
    std::string joins;                  // interaction: the operator after factor member k ('#' or '|')
    bool slash = false;                 // a "/" follows the term
    std::string latent;                 // latent term: its name
    std::vector<std::string> level_vars;  // latent term: level variables, outermost first
    std::vector<double> cell_sumw;
    std::vector<uint8_t> cell_flags;
};

struct FvColumn {
    int32_t term = 0;
    int32_t pos = 0;        // level or cell position within the term
    bool omitted = false;
};

struct FvToc {
    int32_t state = 0;      // 2 parsed, 4 tabulated, 5 columns built
    std::vector<FvFactor> factors;
    std::vector<FvTerm> terms;
    std::vector<FvColumn> columns;
    int32_t nobs = 0;
    double sumw = 0;
    bool has_fv = false;    // factor-variable notation was used
    bool has_ts = false;
};

// The term list of the last factor-variable varlist that the command
// parser read (ParseRecord::fv_terms points here while it is in use).
extern FvToc fv_cmd_toc;
// Frees the command parser's term list and clears the record's pointer to it.
void fv_cmd_toc_release(ParseRecord *rec);

// While one is alive, lists are parsed and rendered against names (the
// names of a coefficient stripe) instead of the dataset's variables; such a
// list has no data behind it and is only read back as text.
class FvNameScope {
  public:
    explicit FvNameScope(const std::vector<std::string> &names);
    ~FvNameScope();
    FvNameScope(const FvNameScope &) = delete;
    FvNameScope &operator=(const FvNameScope &) = delete;

  private:
    const std::vector<std::string> *saved_;
};

// Reads a varlist text into terms; 0 or the code of the failing element
// (messages written).
int fv_toc_parse(const std::string &text, FvToc *toc, const FvParseOpts &opts = FvParseOpts{});
// Levels, bases and cells over the sample of rec (in range, if and weights);
// rec may be null for every observation unweighted. With markout,
// observations where a variable of the list is missing are left out.
// 0, 452, 175, 907, 1.
int fv_toc_tabulate(FvToc *toc, ParseRecord *rec, bool apply_default_base, bool markout);
// The same over a sample the caller chose: observations obs with weights w
// (one per observation).
int fv_toc_tabulate_obs(FvToc *toc, const std::vector<int> &obs, const std::vector<double> &w,
                        bool apply_default_base);
// Every variable of the list is not missing at obs.
bool fv_obs_complete(const FvToc &toc, int obs);
// Columns in term order; 0 or 103 (more than maxvar).
int fv_toc_build_columns(FvToc *toc);
// Value of column j at observation obs: a variable's value (through its
// time-series operator), the indicator of a level, or the product over an
// interaction's members; "." where a member is missing. Omitted columns
// read 0 unless keep_omitted.
double fv_column_value(const FvToc &toc, int j, int obs, bool keep_omitted);
// A scratch variable (dropped when the command ends) holding column j over
// the parse record's in range, formatted like its variable; its number in
// *varno. 0 or the code of the failed addition.
int fv_column_materialize(const FvToc &toc, int j, const ParseRecord *rec, int *varno);
// Name of column j (2.grp, 1b.grp#c.x, o.x); "o" marks when mark_omitted.
std::string fv_column_name(const FvToc &toc, int j, bool mark_omitted);
// Specification text of term i as parsed: i.grp, ib2.grp, i(1 3).grp,
// ibn.grp, i.a#c.x, o.x.
std::string fv_term_spec(const FvToc &toc, int i);
// The terms' specifications joined by blanks.
std::string fv_toc_terms_text(const FvToc &toc);
// The distinct variables behind the terms, in order of first use.
std::vector<int32_t> fv_toc_variables(const FvToc &toc);
// Whether a varlist text uses factor-variable notation (#, or an operator
// prefix with other than time-series letters), so that plain and
// time-series lists keep their own parser.
bool fv_text_has_fv(const std::string &text);
// The factor's value at obs, through its time-series operator.
double fv_factor_value(const FvFactor &f, int obs);
// The factor's name with its operator: "L.grp", or "grp".
std::string fv_factor_name(const FvFactor &f);
// The name of a list's variable (a dataset variable, or a name of the
// name scope in force).
const char *fv_var_name(int32_t varno);
// Text of a level value.
std::string fv_level_text(double v);
// The end of the varlist part of a command's text: the first blank-separated
// word at depth 0 that is "if", "in", "using" or begins with ",", "[" or "=".
// With latent_brackets a "[" that directly follows a name and holds no "="
// belongs to the list (level variables of a latent name: L[id>school]).
const char *fv_varlist_end(const char *text, bool latent_brackets = false);
