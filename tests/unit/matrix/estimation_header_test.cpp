// Layout of the estimation header (no e() results posted: the model test
// shows missing values).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/matrix/estimation_header.h"
#include "tests/unit/interp/output_capture.h"

namespace {

EstHeaderState state(uint8_t status) {
    EstHeaderState st{};
    st.log_likelihood = -12.5;
    st.nobs = 1234;
    st.iterations = 16;
    st.status = status;
    st.criterion = "log likelihood";
    return st;
}

TEST(EstimationHeader, NumberOfObservationsEndsAtColumn77) {
    struct Case {
        uint8_t status;
        std::string title;
        std::vector<std::string> lines;
    };
    const std::string right = "Number of obs   =       1234";
    const Case cases[] = {
        {EST_STATUS_CONVERGED_COEF, "Logit", {"", "Logit" + std::string(45, ' ') + right}},
        {EST_STATUS_CONVERGED_COEF, "", {"", std::string(50, ' ') + right}},
        {EST_STATUS_ITER_LIMIT, "Probit", {"", "Probit", "convergence not achieved" + std::string(26, ' ') + right}},
        {EST_STATUS_CONVERGED_LL, std::string(50, 'T'), {"", std::string(50, 'T') + right}},
    };
    for (const Case &c : cases) {
        output_capture::Capture cap;
        esthdr_nobs_line(state(c.status), c.title.c_str());
        EXPECT_EQ(cap.lines(), c.lines) << c.title;
    }
}

TEST(EstimationHeader, ModelTestLines) {
    output_capture::Capture cap;
    EstHeaderState st = state(EST_STATUS_ITER_LIMIT);
    esthdr_model_test(st);
    const std::vector<std::string> &l = cap.lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "(stopped after 16 iterations)" + std::string(21, ' ') + "chi2(0)         =          .");
    EXPECT_EQ(l[1], "Log likelihood =      -12.5" + std::string(23, ' ') + "Prob > chi2     =          .");
    EXPECT_EQ(l[2], "");
}

}  // namespace
