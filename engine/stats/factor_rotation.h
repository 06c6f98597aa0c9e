// Varimax and promax rotation of a factor-loading matrix, and the
// _rotate_mat command built on it:
//
//   _rotate_mat matname newL newT [, varimax promax[(#)] horst kaiser
//                                    ltolerance(#) trace]
//
// leaves the rotated loadings in the new matrix newL and the (varimax)
// rotation in newT, both with the default row and column names.
//
// The rotation core works on plain arrays: Ld is p x m (leading dimension
// ld), the results come back dense. Varimax (weight 1/p) steps by the
// polar factor of the gradient for three or more factors and by Kaiser's
// pairwise angle otherwise; promax raises the varimax loadings to the
// power and regresses them back onto the varimax solution. The number of
// factors may fall by one each time the gradient's cross product turns
// singular; *m_out says how many were rotated.
//
// Needs: the symmetric eigen routine and LU inverse of engine/matrix, the
// matrix store and stripes, the option readers.
#pragma once
#include <vector>

constexpr int ROT_VARIMAX = 1;
constexpr int ROT_PROMAX = 2;
constexpr double ROT_PROMAX_POWER_DEFAULT = 3.0;
constexpr double ROT_PROMAX_POWER_MIN = 1.0;
constexpr double ROT_LTOLERANCE_DEFAULT = 1e-8;
constexpr int ROT_MIN_ITERATIONS = 3;
constexpr int ROT_MAX_ITERATIONS = 1000;
constexpr int ROT_RC_CANNOT_ROTATE = 8902;
constexpr int ROT_RC_EIGEN_FAILED = 9802;

struct RotationOpts {
    int method = ROT_VARIMAX;
    double power = ROT_PROMAX_POWER_DEFAULT;
    bool horst = false;
    double ltolerance = ROT_LTOLERANCE_DEFAULT;
    bool trace = false;
    // Rotating the factor results: a singular step retries with one factor
    // fewer and says so.
    bool from_factor = false;
};

struct RotationResult {
    int m = 0;                 // factors rotated
    int iterations = 0;
    std::vector<double> L;     // p x m rotated loadings
    std::vector<double> T;     // m x m varimax rotation
    std::vector<double> M2;    // m x m promax transform (promax only)
};

// 0, 1 (Break), ROT_RC_CANNOT_ROTATE, ROT_RC_EIGEN_FAILED, 504 (singular
// promax regression) or 909.
int rotation_core(int p, int m, const double *Ld, int ld, const RotationOpts &opts,
                  RotationResult *out);

int rotate_mat_cmd(int mode);
