// The indicator coding of a design's terms over a sample, shared by the
// fits that do their own accumulation (anova below version 11, manova):
// each term's cells are the level combinations of its categorical
// variables seen in the sample (levels matched as doubles, numbered by
// value when all are integers 1 to 99, else by rank), ordered by level
// number; a cell's column is its indicator times the term's continuous
// variables. Then the generalized inverse of the cross products, swept in
// column order after the constant so that the later of collinear columns
// is dropped, and the estimable-function basis G X'X with near-integers
// snapped.
//
// Needs: the dataset, the sweep kernel.
#pragma once
#include <string>
#include <vector>

#include "engine/stats/anova_design.h"

// Integer levels 1 to this are numbered by their values, others by rank.
constexpr double ANOVA_LEVEL_NUMBER_MAX = 99;

struct AnovaCoding {
    std::vector<double> X;              // rows of k columns, one per sample observation
    std::vector<std::string> names;     // coefficient names: "2.a#1.b", "c.x", "_cons"
    int cons_col = -1;
};

// Columns: the constant first (or last with cons_last), then the terms in
// list order (by their number of variables with by_size), each term's cells
// in level order. 0 or 146.
int anova_code_design(YanovaDesign *d, const std::vector<int> &obs, bool cons_last, bool by_size, AnovaCoding *c);
// Entries within a relative 1e-7 of a whole number below 32000 become it,
// so that the basis shows exact aliasing coefficients.
void anova_snap_integers(std::vector<double> *a);
// d->G from the weighted X'X of the coding (tol the sweep tolerance), and
// d->basis. xtx receives X'WX. 0 or the sweep's code.
int anova_inverse_basis(YanovaDesign *d, const AnovaCoding &c, const std::vector<double> &w, double tol,
                        std::vector<double> *xtx);
