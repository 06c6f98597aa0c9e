// The drivers' distribution functions, log-gamma and incomplete gamma
// inverse against high-precision references (fixtures/cum_refs.txt, made by
// make_cum_refs.py), then the limits and switch-overs the references do not
// reach: the tails' edge values, the noncentral thresholds, and the inverse's
// error indicators.
#include "engine/expr/num_cum_dists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/expr/num_gamma_ratio.h"

namespace {

struct Ref {
    std::string name, line;
    std::vector<double> args, expect;
    double tol = 0;
};

std::vector<Ref> read_refs() {
    std::vector<Ref> refs;
    const char *dir = std::getenv("KELVO_SOURCE_DIR");
    if (!dir) return refs;
    std::ifstream in(std::string(dir) + "/tests/unit/expr/fixtures/cum_refs.txt");
    std::string line, tok;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Ref r;
        r.line = line;
        s >> r.name;
        while (s >> tok && tok != "=") r.args.push_back(std::strtod(tok.c_str(), nullptr));
        while (s >> tok && tok != "~") r.expect.push_back(std::strtod(tok.c_str(), nullptr));
        s >> r.tol;
        refs.push_back(r);
    }
    return refs;
}

// Relative error, absolute below 1 for the log-gamma (whose zeros at 1 and 2
// allow no relative measure).
double err(double got, double expect, bool absolute_below_one) {
    const double scale = absolute_below_one ? std::fmax(1, std::fabs(expect)) : std::fabs(expect);
    return scale == 0 ? std::fabs(got) : std::fabs(got - expect) / scale;
}

TEST(CumDists, MatchReferenceValues) {
    const std::vector<Ref> refs = read_refs();
    ASSERT_FALSE(refs.empty()) << "KELVO_SOURCE_DIR unset or cum_refs.txt missing";
    for (const Ref &r : refs) {
        const std::vector<double> &a = r.args;
        double v[2] = {NAN, NAN};
        if (r.name == "cum_f") cum_f(&a[0], &a[1], &a[2], &v[0], &v[1]);
        else if (r.name == "cum_chi2") cum_chi2(&a[0], &a[1], &v[0], &v[1]);
        else if (r.name == "cum_beta") cum_beta(&a[0], &a[1], &a[2], &a[3], &v[0], &v[1]);
        else if (r.name == "cum_binomial") cum_binomial(&a[0], &a[1], &a[2], &a[3], &v[0], &v[1]);
        else if (r.name == "cum_noncentral_f") cum_noncentral_f(&a[0], &a[1], &a[2], &a[3], &v[0], &v[1]);
        else if (r.name == "cum_noncentral_chi2") cum_noncentral_chi2(&a[0], &a[1], &a[2], &v[0], &v[1]);
        else if (r.name == "sf_log_gamma_poly") v[0] = sf_log_gamma_poly(&a[0]);
        else if (r.name == "gamma_ratio_inverse") {
            const double start = -1;
            int32_t ierr = -99;
            gamma_ratio_inverse(&a[0], &v[0], &start, &a[1], &a[2], &ierr);
            EXPECT_GE(ierr, 0) << r.line;
        } else {
            ADD_FAILURE() << "unknown routine: " << r.line;
            continue;
        }
        for (size_t i = 0; i < r.expect.size(); ++i)
            EXPECT_LE(err(v[i], r.expect[i], r.name == "sf_log_gamma_poly"), r.tol)
                << r.line << " member " << i << " got " << v[i];
    }
}

TEST(CumDists, EdgesAndThresholds) {
    double c = -1, cc = -1;
    const double zero = 0, one = 1, two = 2, five = 5, pr = 0.3, ompr = 0.7;
    cum_f(&zero, &two, &two, &c, &cc);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(cc, 1);
    // s >= xn, pr = 0 and ompr = 0 decide without the ratio.
    const double s7 = 7, s2 = 2;
    cum_binomial(&s7, &five, &pr, &ompr, &c, &cc);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(cc, 0);
    cum_binomial(&s2, &five, &zero, &one, &c, &cc);
    EXPECT_EQ(c, 1);
    cum_binomial(&s2, &five, &one, &zero, &c, &cc);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(cc, 1);
    cum_beta(&zero, &one, &two, &two, &c, &cc);
    EXPECT_EQ(c, 0);
    cum_beta(&one, &zero, &two, &two, &c, &cc);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(cc, 0);

    // Noncentral F: below 1e-10 it is the central function, at 1e-10 the
    // series (which still agrees closely).
    const double f = 1.3, dfn = 3, dfd = 9, below = 5e-11, at = 1e-10;
    double cf, ccf, cn, ccn;
    cum_f(&f, &dfn, &dfd, &cf, &ccf);
    cum_noncentral_f(&f, &dfn, &dfd, &below, &cn, &ccn);
    EXPECT_EQ(cn, cf);
    EXPECT_EQ(ccn, ccf);
    cum_noncentral_f(&f, &dfn, &dfd, &at, &cn, &ccn);
    EXPECT_NEAR(cn, cf, 1e-6);
    // The chi-squared threshold is inclusive.
    const double x = 2.2, df = 3;
    cum_chi2(&x, &df, &cf, &ccf);
    cum_noncentral_chi2(&x, &df, &at, &cn, &ccn);
    EXPECT_EQ(cn, cf);
    EXPECT_EQ(ccn, ccf);
    // A noncentrality so large that the weights cannot be formed ends the
    // sums instead of running them without end.
    const double huge = 1e300;
    cum_noncentral_f(&f, &dfn, &dfd, &huge, &cn, &ccn);
    cum_noncentral_chi2(&x, &df, &huge, &cn, &ccn);

    EXPECT_NEAR(sf_log_gamma_poly(&two), 0, 5e-15);
    const double three = 3;
    EXPECT_NEAR(sf_log_gamma_poly(&three), std::log(2.0), 5e-15);
}

TEST(CumDists, GammaInverseErrorsAndClosedForms) {
    struct Case {
        double a, p, q;
        double start;  // <= 0: the routine's own
        int32_t ierr;
        double x;  // NAN: not checked
    };
    const double xmax = 0x1.fffffffffffffp+1023;
    const Case cases[] = {
        {0, 0.5, 0.5, -1, -2, 0},          // a <= 0
        {2, 0.5, 0.6, -1, -4, 0},          // p + q != 1
        {2, 0, 1, -1, 0, 0},               // p = 0
        {2, 1, 0, -1, 0, xmax},            // q = 0
        {1, 0.05, 0.95, -1, 0, -std::log1p(-0.05)},
        {1, 0.8, 0.2, -1, 0, -std::log(0.2)},
        {3, 1e-310, 1, 1, -8, NAN},        // p too small to iterate on
    };
    for (const Case &c : cases) {
        double x = -1;
        int32_t ierr = -99;
        gamma_ratio_inverse(&c.a, &x, &c.start, &c.p, &c.q, &ierr);
        EXPECT_EQ(ierr, c.ierr) << c.a << " " << c.p;
        if (!std::isnan(c.x)) {
            EXPECT_NEAR(x, c.x, 1e-15 * std::fmax(1, c.x)) << c.a << " " << c.p;
        }
    }
    // A caller's start value is refined to the same answer.
    const double a = 4.5, p = 0.3, q = 0.7, start = 3;
    double x = 0, P = 0, Q = 0;
    int32_t ierr = 0;
    gamma_ratio_inverse(&a, &x, &start, &p, &q, &ierr);
    ASSERT_GT(ierr, 0);
    const int32_t sel = 0;
    gamma_ratio(&a, &x, &P, &Q, &sel);
    EXPECT_NEAR(P, p, 1e-10);
}

}  // namespace
