#include <cmath>
#include <vector>

#include "console/frontend.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

struct MeasureWord {
    const char *word;
    int min;
    int code;
    const char *needs_two;  // message when fewer than two variables; null for distances
};

// The order is the one the shared measure vocabulary lists.
constexpr MeasureWord MEASURES[] = {
    {"L1", 2, DISSIM_L1, nullptr},
    {"absolute", 3, DISSIM_L1, nullptr},
    {"Manhattan", 6, DISSIM_L1, nullptr},
    {"cityblock", 5, DISSIM_L1, nullptr},
    {"L2", 2, DISSIM_L2, nullptr},
    {"Euclidean", 3, DISSIM_L2, nullptr},
    {"L2squared", 9, DISSIM_L2SQUARED, nullptr},
    {"Linfinity", 4, DISSIM_LINF, nullptr},
    {"maximum", 3, DISSIM_LINF, nullptr},
    {"Canberra", 4, DISSIM_CANBERRA, nullptr},
    {"correlation", 4, DISSIM_CORRELATION, "correlation distance requires two or more variables"},
    {"angle", 3, DISSIM_ANGLE, "angle distance requires two or more variables"},
    {"angular", 3, DISSIM_ANGLE, "angle distance requires two or more variables"},
    {"matching", 5, DISSIM_MATCHING, "matching coefficient requires two or more variables"},
    {"Jaccard", 3, DISSIM_JACCARD, "Jaccard matching coefficient requires two or more variables"},
    {"Russell", 4, DISSIM_RUSSELL, "Russell--Rao matching coefficient requires two or more variables"},
    {"Hamman", 6, DISSIM_HAMANN, "Hamann matching coefficient requires two or more variables"},
    {"Hamann", 6, DISSIM_HAMANN, "Hamann matching coefficient requires two or more variables"},
    {"Dice", 4, DISSIM_DICE, "Dice matching coefficient requires two or more variables"},
    {"antiDice", 8, DISSIM_ANTIDICE, "anti Dice matching coefficient requires two or more variables"},
    {"Rogers", 6, DISSIM_ROGERS, "Rogers--Tanimoto matching coefficient requires two or more variables"},
    {"Sneath", 6, DISSIM_SNEATH, "Sneath--Sokal matching coefficient requires two or more variables"},
    {"Ochiai", 6, DISSIM_OCHIAI, "Ochiai matching coefficient requires two or more variables"},
    {"Yule", 4, DISSIM_YULE, "Yule matching coefficient requires two or more variables"},
    {"Anderberg", 5, DISSIM_ANDERBERG, "Anderberg matching coefficient requires two or more variables"},
    {"Kulczynski", 4, DISSIM_KULCZYNSKI, "Kulczynski matching coefficient requires two or more variables"},
    {"Gower2", 6, DISSIM_GOWER2, "Gower2 matching coefficient requires two or more variables"},
    {"Pearson", 7, DISSIM_PEARSON, "Pearson matching coefficient requires two or more variables"},
    {"Gower", 5, DISSIM_GOWER, "Gower matching coefficient requires two or more variables"},
};

int say(const char *text, int rc) {
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return rc;
}

bool is_similarity(int code) { return code >= DISSIM_KULCZYNSKI && code <= DISSIM_ANGLE; }

// Counts a step of a long loop; true when Break was pressed.
struct Poll {
    int count = 0;
    bool stop() { return break_poll(&count) && out_break != 0; }
};

double safe_sqrt(double x) { return x < 0 ? system_missing : std::sqrt(x); }

int distance(std::vector<double> *out, const DissimData &d, int code, double p) {
    if ((code == DISSIM_MINKOWSKI || code == DISSIM_MINKOWSKI_POWER) && p < 1)
        return say("L() argument must be >= 1", 198);
    Poll poll;
    for (int i = 0; i < d.n; ++i) {
        if (poll.stop()) return 1;
        for (int j = i + 1; j < d.n; ++j) {
            double s = 0;
            for (int k = 0; k < d.m; ++k) {
                const double a = d.x(i, k), b = d.x(j, k), diff = std::fabs(a - b);
                switch (code) {
                case DISSIM_L2: case DISSIM_L2SQUARED: s += (a - b) * (a - b); break;
                case DISSIM_L1: s += diff; break;
                case DISSIM_LINF: if (diff > s) s = diff; break;
                case DISSIM_CANBERRA: if (a != b) s += diff / (std::fabs(a) + std::fabs(b)); break;
                default: s += std::pow(diff, p); break;
                }
            }
            if (code == DISSIM_L2) s = safe_sqrt(s);
            else if (code == DISSIM_MINKOWSKI) s = std::pow(s, 1.0 / p);
            (*out)[static_cast<size_t>(i) * d.n + j] = s;
        }
    }
    return 0;
}

int correlation(std::vector<double> *out, const DissimData &d, bool centred) {
    std::vector<double> mu(static_cast<size_t>(d.n), 0.0), ss(static_cast<size_t>(d.n), 0.0);
    Poll poll;
    for (int i = 0; i < d.n; ++i) {
        if (poll.stop()) return 1;
        if (centred)
            for (int k = 0; k < d.m; ++k) mu[static_cast<size_t>(i)] += d.x(i, k) / d.m;
        for (int k = 0; k < d.m; ++k) {
            const double c = d.x(i, k) - mu[static_cast<size_t>(i)];
            ss[static_cast<size_t>(i)] += c * c;
        }
        (*out)[static_cast<size_t>(i) * d.n + i] = 1.0;
    }
    for (int i = 0; i < d.n; ++i) {
        if (poll.stop()) return 1;
        for (int j = i + 1; j < d.n; ++j) {
            double p = 0;
            for (int k = 0; k < d.m; ++k) p += (d.x(i, k) - mu[static_cast<size_t>(i)]) * (d.x(j, k) - mu[static_cast<size_t>(j)]);
            const double si = ss[static_cast<size_t>(i)], sj = ss[static_cast<size_t>(j)];
            double r;
            if (si == 0 && sj == 0) r = 1;
            else if (si * sj != 0) r = p / safe_sqrt(si * sj);
            else r = 0;
            (*out)[static_cast<size_t>(i) * d.n + j] = r;
        }
    }
    return 0;
}

double binary_measure(int code, double a, double b, double c, double dd, double m) {
    switch (code) {
    case DISSIM_KULCZYNSKI:
        if ((a + b) + (a + c) == 0) return 1;
        if (a == 0) return 0;
        return (a / (a + b) + a / (a + c)) * 0.5;
    case DISSIM_ANDERBERG:
        if (a + dd == m) return 1;
        if (a + b == 0 || a + c == 0 || a + b == m || a + c == m) return 0;
        return (a / (a + b) + a / (a + c) + dd / (m - (a + b)) + dd / (m - (a + c))) / 4;
    case DISSIM_MATCHING: case DISSIM_HAMANN: return (a + dd) / m;
    case DISSIM_JACCARD: return dd == m ? 1 : a / (m - dd);
    case DISSIM_RUSSELL: return a / m;
    case DISSIM_DICE: return dd == m ? 1 : 2 * a / (a + m - dd);
    case DISSIM_ANTIDICE: return dd == m ? 1 : a / (2 * (m - dd) - a);
    case DISSIM_ROGERS: return (a + dd) / (2 * m - (a + dd));
    case DISSIM_SNEATH: return 2 * (a + dd) / ((a + dd) + m);
    case DISSIM_OCHIAI:
        if ((a + b) + (a + c) == 0) return 1;
        if (a == 0) return 0;
        return a / safe_sqrt((a + b) * (a + c));
    case DISSIM_YULE: case DISSIM_PEARSON: {
        if (b + c == 0) return 1;
        if (a + dd == 0) return -1;
        if (a * dd - b * c == 0) return 0;
        if (code == DISSIM_YULE) return (a * dd - b * c) / (a * dd + b * c);
        return (a * dd - b * c) / safe_sqrt((a + c) * (a + b) * (b + dd) * (c + dd));
    }
    case DISSIM_GOWER2:
        if (a + dd == m) return 1;
        if (a * dd == 0) return 0;
        return a * dd / safe_sqrt((a + b) * (a + c) * (m - (a + c)) * (m - (a + b)));
    default: return system_missing;
    }
}

int binary(std::vector<double> *out, const DissimData &d, int code, bool proportions) {
    const double m = d.m;
    Poll poll;
    for (int i = 0; i < d.n; ++i) {
        if (poll.stop()) return 1;
        const bool own_diagonal = proportions || code == DISSIM_RUSSELL;
        if (!own_diagonal) (*out)[static_cast<size_t>(i) * d.n + i] = 1.0;
        for (int j = own_diagonal ? i : i + 1; j < d.n; ++j) {
            double a = 0, b = 0, c = 0, dd = 0;
            for (int k = 0; k < d.m; ++k) {
                double x = d.x(i, k), y = d.x(j, k);
                if (!proportions) {
                    x = x != 0;
                    y = y != 0;
                }
                a += x * y;
                b += x * (1 - y);
                c += (1 - x) * y;
                dd += (1 - x) * (1 - y);
            }
            double s = binary_measure(code, a, b, c, dd, m);
            if (code == DISSIM_HAMANN) s = 2 * s - 1;
            (*out)[static_cast<size_t>(i) * d.n + j] = s;
        }
        if (code == DISSIM_HAMANN && !own_diagonal) (*out)[static_cast<size_t>(i) * d.n + i] = 1.0;
    }
    return 0;
}

}  // namespace

int dissim_measure_parse(int *code, double *power, bool required, bool check_two, int nvars,
                         bool *is_dissimilarity) {
    *is_dissimilarity = true;
    *power = 0;
    *code = 0;
    const MeasureWord *found = nullptr;
    int given = 0;
    for (const MeasureWord &w : MEASURES) {
        if (opt_switch(&cmd_tok, &cmd_parse, w.word, w.min, 0) != 1) continue;
        if (++given > 1) return error(198);
        found = &w;
        *code = w.code;
    }
    const struct {
        const char *word;
        int min;
        int code, one, two;
    } powered[] = {{"L", 1, DISSIM_MINKOWSKI, DISSIM_L1, DISSIM_L2},
                   {"Lpower", 4, DISSIM_MINKOWSKI_POWER, DISSIM_L1, DISSIM_L2SQUARED}};
    for (const auto &w : powered) {
        double p = 0;
        if (opt_numbers(&cmd_tok, &cmd_parse, w.word, w.min, &p, 1, true) != 1) continue;
        if (++given > 1) return error(198);
        if (!(p > 0)) return say("invalid L() option", 198);
        *power = p;
        *code = p == 1 ? w.one : p == 2 ? w.two : w.code;
    }
    if (given == 0) {
        if (required) return error(198);
        *code = DISSIM_L2;
    }
    if (is_similarity(*code)) *is_dissimilarity = false;
    if (check_two && nvars < 2 && found != nullptr && found->needs_two != nullptr) return say(found->needs_two, 198);
    return out_break;
}

double dissim_pair(const double *x, const double *y, int m, int code, double power, bool prop_x, bool prop_y) {
    for (int k = 0; k < m; ++k)
        if (num_is_missing(x[k]) || num_is_missing(y[k])) return system_missing;
    if (code == DISSIM_CORRELATION || code == DISSIM_ANGLE) {
        double mx = 0, my = 0;
        if (code == DISSIM_CORRELATION) {
            for (int k = 0; k < m; ++k) mx += x[k];
            for (int k = 0; k < m; ++k) my += y[k];
            mx /= m;
            my /= m;
        }
        double sxx = 0, syy = 0, sxy = 0;
        for (int k = 0; k < m; ++k) {
            sxx += (x[k] - mx) * (x[k] - mx);
            syy += (y[k] - my) * (y[k] - my);
            sxy += (y[k] - my) * (x[k] - mx);
        }
        if (sxx == 0 && syy == 0) return 1;
        if (sxx * syy == 0) return 0;
        return sxy / safe_sqrt(sxx * syy);
    }
    if (is_similarity(code)) {
        double a = 0, b = 0, c = 0, dd = 0;
        for (int k = 0; k < m; ++k) {
            const double u = prop_x ? x[k] : x[k] != 0, v = prop_y ? y[k] : y[k] != 0;
            a += u * v;
            b += u * (1 - v);
            c += (1 - u) * v;
            dd += (1 - u) * (1 - v);
        }
        const double s = binary_measure(code, a, b, c, dd, m);
        return code == DISSIM_HAMANN ? 2 * s - 1 : s;
    }
    double s = code == DISSIM_LINF ? -1 : 0;
    for (int k = 0; k < m; ++k) {
        const double diff = std::fabs(x[k] - y[k]);
        switch (code) {
        case DISSIM_L2: case DISSIM_L2SQUARED: s += (x[k] - y[k]) * (x[k] - y[k]); break;
        case DISSIM_L1: s += diff; break;
        case DISSIM_LINF: if (diff > s) s = diff; break;
        case DISSIM_CANBERRA: if (x[k] != y[k]) s += diff / (std::fabs(x[k]) + std::fabs(y[k])); break;
        default: s += std::pow(diff, power); break;
        }
    }
    if (code == DISSIM_L2) return safe_sqrt(s);
    if (code == DISSIM_MINKOWSKI) return std::pow(s, 1.0 / power);
    return s;
}

int dissim_compute(std::vector<double> *out, const DissimData &data, int code, double power,
                   bool by_observations, bool proportions, DissimConversion conversion) {
    const int n = data.n;
    out->assign(static_cast<size_t>(n) * n, 0.0);
    int rc;
    if (code == DISSIM_GOWER) rc = dissim_gower(out, data, by_observations);
    else if (code == DISSIM_CORRELATION || code == DISSIM_ANGLE) rc = correlation(out, data, code == DISSIM_CORRELATION);
    else if (is_similarity(code)) rc = binary(out, data, code, proportions);
    else rc = distance(out, data, code, power);
    if (rc) return rc;
    auto at = [&](int i, int j) -> double & { return (*out)[static_cast<size_t>(i) * n + j]; };
    if (is_similarity(code) && conversion == DissimConversion::oneminus) {
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) at(i, j) = 1 - at(i, j);
    } else if (is_similarity(code) && conversion == DissimConversion::standard) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) at(i, j) = safe_sqrt(at(i, i) + at(j, j) - 2 * at(i, j));
        for (int i = 0; i < n; ++i) at(i, i) = 0;
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) at(j, i) = at(i, j);
    return 0;
}
