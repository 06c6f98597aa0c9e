// The tables of factor analysis: the eigenvalue table with its title line
// (also posting r(lambda1)..r(lambda13) and the legacy results 7..19) and
// the loadings table, split into blocks of at most six columns, with the
// uniquenesses as a seventh column unit.
//
// factor_show_loadings is the entry that rotation and scoring call too:
// mode 0 shows "Ld" (k columns), 1 the rotated loadings "L" (k rotated
// columns), 2 the scoring coefficients "B" (scoring columns). The
// uniqueness column ("Psi") goes with modes 0 and 1 unless the method is
// principal components.
//
// Needs: the factor results (factor_analysis.h), the output primitives.
#pragma once

struct FactorRecord;

constexpr int FACTOR_SHOW_LOADINGS = 0;
constexpr int FACTOR_SHOW_ROTATED = 1;
constexpr int FACTOR_SHOW_SCORING = 2;

// 0, the Break code.
int factor_eigen_table(const FactorRecord &rec);
// 0, the Break code, or 950 when the names or a matrix are missing.
int factor_show_loadings(const FactorRecord &rec, int mode);
