#include "engine/matrix/result_matrix_ref.h"

#include <cstdio>
#include <cstring>

#include "engine/data/pool.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/settings.h"

namespace {

constexpr int KIND_NAMED_8 = -2;
constexpr int VERSION_CNS = 1100;
constexpr int REGRESS_SCALE_INDEX = 5;   // the sixth double of "regress"
// Results families whose variance is kept scaled in the "regress" record,
// and the multinomial family whose coefficients are read as one row.
constexpr int FAMILY_REGRESS_A = 1, FAMILY_REGRESS_B = 2, FAMILY_REGRESS_C = 10;
constexpr int FAMILY_MLOGIT = 4;

int results_family() {
    switch (est_kind) {
    case 18: return 6;
    case 19: return 7;
    default: return 0;
    }
}

bool find(const char *name, int kind, MatrixView *v) {
    const int saved = matrix_namespace;
    matrix_namespace = kind;
    const bool hit = matrix_find(name, v) != nullptr;
    matrix_namespace = saved;
    return hit;
}

}  // namespace

void matrix_ref_init(ResultMatrixRef *ref, const char *name, int kind) {
    *ref = ResultMatrixRef{};
    ref->asked_kind = ref->kind = kind;
    std::snprintf(ref->name, sizeof ref->name, "%s", name);
    if (kind == KIND_NAMED_8) find("8", MATNS_PLAIN, &ref->view);
    else find(name, kind, &ref->view);
    ref->rows = ref->view.rows;
    ref->cols = ref->view.cols;
    if (kind != MATNS_E || ref->view.object != nullptr || est_kind == 0) return;
    MatrixView v;
    const int family = results_family();
    if (std::strcmp(name, "V") == 0) {
        if (!find("VCE", MATNS_ESTIMATION, &v)) return;
        ref->view = v;
        if (family == FAMILY_REGRESS_A || family == FAMILY_REGRESS_B || family == FAMILY_REGRESS_C) {
            const void *reg = pool_find("regress", MATNS_ESTIMATION);
            if (reg == nullptr) return;
            double scale = 1.0;
            std::memcpy(&scale, static_cast<const double *>(reg) + REGRESS_SCALE_INDEX, sizeof scale);
            ref->form = MREF_VCE_SCALED;
            ref->scale = scale;
        } else {
            ref->form = MREF_VCE;
        }
        std::snprintf(ref->name, sizeof ref->name, "VCE");
    } else if (std::strcmp(name, "b") == 0) {
        if (!find("_b", MATNS_ESTIMATION, &v)) return;
        ref->view = v;
        std::snprintf(ref->name, sizeof ref->name, "_b");
        ref->form = family == FAMILY_MLOGIT ? MREF_COEF_ONE_ROW : MREF_COEF;
    } else if (std::strcmp(name, "Cns") == 0 && version_in_force >= VERSION_CNS) {
        if (!find("Cns", MATNS_ESTIMATION, &v)) return;
        ref->view = v;
        std::snprintf(ref->name, sizeof ref->name, "Cns");
        ref->form = MREF_CNS;
    } else {
        return;
    }
    ref->kind = MATNS_ESTIMATION;
    ref->rows = ref->form == MREF_COEF_ONE_ROW ? 1 : v.rows;
    ref->cols = ref->form == MREF_COEF_ONE_ROW ? v.rows * v.cols : v.cols;
}
