// The sandwich of estimators with several scores per row, on sums small
// enough to follow by hand: the cluster totals, the G/(G-1) factor, the
// frequency-weighted N, and the factor a single cluster gets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/stats/est_sample.h"
#include "engine/stats/robust_variance.h"
#include "engine/syntax/parse_record.h"

namespace {

EstSample rows(int n) {
    EstSample s;
    for (int i = 0; i < n; ++i) s.obs.push_back(i + 1);
    s.n_eff = n;
    return s;
}

TEST(RobustVarianceScores, OneScorePerRow) {
    const std::vector<double> u = {1, 2, 3}, D = {1};
    std::vector<double> V;
    EstSample s = rows(3);
    // (1 + 4 + 9) * 3/2
    robust_variance_scores(s, u, 1, D, 0, &V);
    ASSERT_EQ(V.size(), 1u);
    EXPECT_DOUBLE_EQ(V[0], 21);

    // Clusters {1,2} and {3}: (9 + 9) * 2/1.
    s.group = {0, 0, 1};
    s.n_groups = 2;
    robust_variance_scores(s, u, 1, D, 0, &V);
    EXPECT_DOUBLE_EQ(V[0], 36);

    // One cluster: the factor is the caller's.
    s.group = {0, 0, 0};
    s.n_groups = 1;
    robust_variance_scores(s, u, 1, D, 0, &V);
    EXPECT_DOUBLE_EQ(V[0], 0);
    robust_variance_scores(s, u, 1, D, 1, &V);
    EXPECT_DOUBLE_EQ(V[0], 36);

    // Frequency weights: the factor counts N = 6, not the rows.
    s = rows(3);
    s.weight_kind = WEIGHT_FW;
    s.w = {1, 2, 3};
    s.n_eff = 6;
    robust_variance_scores(s, u, 1, D, 0, &V);
    EXPECT_DOUBLE_EQ(V[0], 14 * 6.0 / 5.0);
}

TEST(RobustVarianceScores, TwoScoresAndBread) {
    // Rows (1,0) and (0,2): M = diag(1, 4); D = [[1,1],[0,2]];
    // D M D = [[1,9],[0,16]] before the factor 2.
    EstSample s = rows(2);
    const std::vector<double> u = {1, 0, 0, 2}, D = {1, 1, 0, 2};
    std::vector<double> V;
    robust_variance_scores(s, u, 2, D, 0, &V);
    const std::vector<double> want = {2, 18, 0, 32};
    ASSERT_EQ(V.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(V[i], want[i]) << i;
}

}  // namespace
