// The design of the last anova (fitted by _anova10, or built from a
// regression by _reg_to_anova): the dependent
// variable, the model's distinct variables with the way they are used, the
// terms with their operators, error terms and coefficient columns, and the
// numbers the sums of squares need (the coefficients, the unscaled
// generalized inverse of the full indicator cross products and the
// estimable-function basis, and the fit summary).
//
// The design lives while the current estimation results are the anova it
// belongs to (est_kind EST_KIND_ANOVA10 or EST_KIND_YANOVA); any later
// estimation makes it unreachable. The two kinds differ in their displays:
// interactions shown with "*" or "#", and the table's number formats.
//
// Term selections (the terms a test names) are matched against the design
// by their variables and kinds, whatever the order and operators written.
//
// Needs: the estimation kind of the stored results.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Estimation kinds of the anova results (replay and test check them).
constexpr int EST_KIND_ANOVA10 = 2;
constexpr int EST_KIND_YANOVA = 46;

constexpr int ANOVA_TERM_VARS_MAX = 8;   // variables of one term
constexpr uint8_t ANOVA_OP_END = 0;
constexpr uint8_t ANOVA_OP_CROSS = 1;
constexpr uint8_t ANOVA_OP_NEST = 2;
constexpr uint8_t ANOVA_KIND_FACTOR = 0;
constexpr uint8_t ANOVA_KIND_CONT = 1;
// Error-term codes of a term: tested against the residual, or serving only
// as another term's error term; k >= 0 names the term at position k.
constexpr int32_t ANOVA_ERR_RESIDUAL = -1;
constexpr int32_t ANOVA_ERR_ONLY = -2;

struct AnovaTerm {
    std::vector<int32_t> slots;   // design variable slots, as written
    std::vector<uint8_t> kinds;   // ANOVA_KIND_* per slot
    std::vector<uint8_t> ops;     // operator after each slot, ANOVA_OP_END last
    int32_t error = ANOVA_ERR_RESIDUAL;
    std::vector<int32_t> cols;    // 0-based coefficient indices of its cells
    std::vector<std::vector<double>> levels;   // per cell, each variable's level (continuous: missing)
};

struct AnovaSummary {
    double N = 0, rss = 0, mss = 0, tss = 0, df_r = 0, df_m = 0;
    double r2 = 0, r2_a = 0, F = 0, rmse = 0;
    int rank = 0;
};

constexpr int ANOVA_REPEATED_MAX = 4;     // repeated variables

// The repeated-measures set-up kept with the design for the tables: the
// epsilons of each combination (bit l of its mask m names repeated variable
// l; entry m-1), -1 for a combination that has no test.
struct AnovaRepeated {
    std::vector<int32_t> vars;
    std::vector<double> gg, hf, box;
    std::string subv;             // the basic unit variable
    std::string pooled;           // the grouping variable, when given
    int32_t bse_term = -1;        // list position of the between-subjects error term
    double N_bse = 0, df_bse = 0;
};

struct YanovaDesign {
    bool old = false;                   // fitted by _anova10
    int32_t depvar = 0;
    std::string depname;
    std::vector<int32_t> vars;          // variable numbers by slot
    std::vector<std::string> names;     // their names by slot
    std::vector<uint8_t> use;           // 1 continuous, 2 factor, 3 both
    std::vector<AnovaTerm> terms;
    bool constant = true;
    int sstype = 1;                     // 1 partial, 2 sequential
    int k = 0;                          // coefficients, the constant last
    std::vector<double> b;              // k
    std::vector<double> G;              // k x k unscaled generalized inverse
    std::vector<double> basis;          // k x k estimable-function basis
    AnovaSummary sum;
    AnovaRepeated rep;                  // rep.vars empty without repeated()
};

// A list of terms named by a user: per term its slots, kinds and operators.
struct TermSelection {
    std::vector<AnovaTerm> terms;
};

// The stored design, or null when the current results are not such an anova.
YanovaDesign *anova_current();
// The coefficient index of the constant, or -1.
int anova_cons_col(const YanovaDesign &d);

struct ParseRecord;
// The clauses every anova-family command takes after its model: if, in,
// aweights or fweights and options; no varlist, using or = exp. The caller
// resets the record first and states whether by is allowed.
void anova_clause_specs(ParseRecord *rec);
void yanova_store(YanovaDesign &&d);

// Slot of variable v, added with the use of kind when new.
int32_t yanova_slot(YanovaDesign *d, int32_t v, uint8_t kind);
// Appends a term; after_slash makes it an error term of the terms before it.
// 141 for a term that repeats an earlier one.
int yanova_add_term(YanovaDesign *d, AnovaTerm t, bool after_slash);
// The term's name: variables joined by "#" or "|".
std::string anova_term_name(const YanovaDesign &d, const AnovaTerm &t);
// 1 when the term equals a selected term, 2 when it contains every variable
// of the selection plus at least one more factor, else 0.
int anova_term_relation(const YanovaDesign &d, const AnovaTerm &t, const TermSelection &s);
// The selection's terms replaced by the design's equal ones: 0 or 147.
int termsel_match_design(const YanovaDesign &d, TermSelection *s);
// The kind a variable's name states: with prefixes, a leading "c." (taken
// off, continuous) or "i." (taken off, factor); else, or without one, factor.
uint8_t anova_name_kind(std::string *name, bool prefixes);
// The words of a model or term text: names, and each character of ops as a
// word of its own (with double_hash, "##" is one word); blanks and tabs only
// separate.
std::vector<std::string> anova_term_words(const std::string &text, const char *ops, bool double_hash);
// The slot of the design variable that name is, or abbreviates uniquely: 0,
// the not-found error after the words "<who> variable ", or the ambiguity
// error for an abbreviation of several.
int yanova_find_name(const YanovaDesign &d, const std::string &name, const char *who, int *slot);
// The terms of a test from words w[*i] up to "/" or the end: names ("c." and
// "i." prefixes from version 11 on) joined by "|" and a cross operator, with
// any_cross both "#" and "*", else only the design's own ("*" before version
// 11, "#" after). 0, 198 for a misplaced operator, or yanova_find_name's code.
int yanova_parse_term_words(const YanovaDesign &d, const std::vector<std::string> &w, size_t *i, const char *who,
                            bool any_cross, TermSelection *s);
