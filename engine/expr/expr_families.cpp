#include "engine/expr/expr_families.h"

#include <cstdint>

#include "engine/expr/fv_operands.h"
#include "engine/expr/matrix_densities.h"
#include "engine/expr/matrix_queries.h"
#include "engine/expr/matrix_values.h"
#include "engine/expr/opcodes.h"

namespace {

constexpr ExprFamily kFamilies[] = {
    {string_fn_has, string_fn_step},
    {dist_fn_has, dist_fn_step},
    {date_fn_has, date_fn_step},
    {matrix_fn_has, matrix_fn_step},
    {matrix_query_fn_has, matrix_query_fn_step},
    {matrix_density_fn_has, matrix_density_fn_step},
    {fv_operand_fn_has, fv_operand_fn_step},
};
constexpr int kCount = static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]);

// Opcode to family index + 1, built once: the evaluator asks per call.
struct OwnerTable {
    uint8_t owner[EXPR_OPCODE_LAST + 1] = {};
    OwnerTable() {
        for (int op = EXPR_OPCODE_FIRST; op <= EXPR_OPCODE_LAST; ++op)
            for (int k = 0; k < kCount; ++k)
                if (kFamilies[k].has(op)) {
                    owner[op] = static_cast<uint8_t>(k + 1);
                    break;
                }
    }
};

}  // namespace

const ExprFamily *expr_family_of(int op) {
    static const OwnerTable table;
    if (op < EXPR_OPCODE_FIRST || op > EXPR_OPCODE_LAST || table.owner[op] == 0) return nullptr;
    return &kFamilies[table.owner[op] - 1];
}
