#include "engine/system/constraint_row.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/opcodes.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/system/settings.h"

namespace {

constexpr const char *CONS_NAME = "_cons";

// Work rows: the stack of partial results, each width + 1 doubles.
class RowStack {
public:
    RowStack(int width, int depth) : width_(width), depth_(depth) {
        rows_.reset(new (std::nothrow) double[static_cast<size_t>(depth) * (width + 1)]);
    }
    bool ok() const { return rows_ != nullptr; }
    int size() const { return n_; }
    double *at(int i) { return rows_.get() + static_cast<size_t>(i) * (width_ + 1); }
    double *top() { return at(n_ - 1); }
    double *push() {
        if (n_ >= depth_) return nullptr;
        double *r = at(n_++);
        std::memset(r, 0, sizeof(double) * (width_ + 1));
        return r;
    }
    void pop() { --n_; }
    bool pure_constant(int i) {
        const double *r = at(i);
        for (int j = 0; j < width_; ++j)
            if (r[j] != 0) return false;
        return true;
    }

private:
    int width_, depth_, n_ = 0;
    std::unique_ptr<double[]> rows_;
};

bool plain_names_refused(const ConstraintEst &est) {
    switch (est.family) {
    case EST_FAMILY_ANOVA: case EST_FAMILY_MLOGIT: case EST_FAMILY_MANOVA: return true;
    case EST_FAMILY_FLAGGED_A: case EST_FAMILY_FLAGGED_B: return est.family_flag;
    default: return false;
    }
}

// A plain name is a column of the first equation, as _b[name] is.
int plain_column(const ConstraintEst &est, const char *name) {
    const Stripe &s = *est.cols;
    if (s.empty()) return -1;
    const std::string &eq = s[0].eq;
    for (int j = 0; j < est.width && j < static_cast<int>(s.size()); ++j)
        if (s[static_cast<size_t>(j)].eq == eq && s[static_cast<size_t>(j)].name == name) return j;
    return -1;
}

const char *var_name(const ConstraintEst &est, int index) {
    const char *names = est.var_names ? est.var_names : cur_tables.nam;
    const int n = est.var_names ? est.nvar_names : cur_K;
    if (!names || index < 1 || index > n) return nullptr;
    return names + static_cast<size_t>(index - 1) * NAME_SIZE;
}

int combine(RowStack &st, int op, int width) {
    if (st.size() < 2) return error(131);
    const int a = st.size() - 2, b = st.size() - 1;
    double *x = st.at(a), *y = st.at(b);
    switch (op) {
    case EXOP_ADD:
        for (int j = 0; j <= width; ++j) x[j] += y[j];
        break;
    case EXOP_SUB:
        for (int j = 0; j <= width; ++j) x[j] -= y[j];
        break;
    case EXOP_MUL: {
        double k;
        if (st.pure_constant(b)) {
            k = y[width];
        } else if (st.pure_constant(a)) {
            k = x[width];
            for (int j = 0; j <= width; ++j) x[j] = y[j];
        } else {
            return error(131);
        }
        for (int j = 0; j <= width; ++j) x[j] *= k;
        break;
    }
    case EXOP_DIV:
        if (!st.pure_constant(b) || y[width] == 0) return error(131);
        for (int j = 0; j <= width; ++j) x[j] /= y[width];
        break;
    default:
        return error(131);
    }
    st.pop();
    return 0;
}

}  // namespace

int expr_to_constraint(double *row, const ExprProgram *prog, const ConstraintEst &est,
                       bool right_side) {
    const int width = est.width;
    const bool refuse_plain = plain_names_refused(est);
    RowStack st(width, matsize);
    if (!st.ok()) return error(909);

    const int last = prog->last_code;
    for (int i = 0; i <= last; ++i) {
        const int op = prog->code[i];
        const bool has_operand = op == EXOP_NUM_LITERAL || op == EXOP_NUMVAR || op == EXOP_COEF_MARK;
        if (has_operand && i + 1 > last) return error(131);
        const int operand = has_operand ? prog->code[++i] : 0;
        double *r = nullptr;
        switch (op) {
        case EXOP_NUM_LITERAL:
            if (operand < 0 || operand >= prog->nnum || !(r = st.push())) return error(130);
            r[width] = prog->num[operand];
            break;
        case EXOP_NUMVAR:
        case EXOP_CONS: {
            if (refuse_plain) return error(198);
            const char *name = op == EXOP_CONS ? CONS_NAME : var_name(est, operand);
            if (!name) return error(131);
            const int col = plain_column(est, name);
            if (col < 0) return err_regressor_not_found(name);
            if (!(r = st.push())) return error(130);
            r[col] = 1;
            break;
        }
        case EXOP_COEF_MARK:
            // Only results other than those compiled against lack the column.
            if (operand < 0 || operand >= width)
                return err_regressor_not_found(("#" + std::to_string(operand + 1)).c_str());
            if (!(r = st.push())) return error(130);
            r[operand] = 1;
            // The marker's literal is the coefficient's value, not a term.
            if (i + 2 <= last && prog->code[i + 1] == EXOP_NUM_LITERAL) i += 2;
            break;
        case EXOP_NEG:
            if (st.size() < 1) return error(131);
            r = st.top();
            for (int j = 0; j <= width; ++j) r[j] = -r[j];
            break;
        default:
            if (int rc = combine(st, op, width)) return rc;
        }
    }
    if (st.size() != 1) return error(131);
    const double *top = st.top();
    const double sign = right_side ? -1.0 : 1.0;
    for (int j = 0; j < width; ++j) row[j] += sign * top[j];
    row[width] -= sign * top[width];
    return 0;
}
