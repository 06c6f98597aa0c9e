// The expression language's function tables: name, opcode and signature of
// every function with a fixed signature. The compiler searches them in this
// order: the main table, the old-name table (only below version 7.00), the
// variable-argument table, the matrix-argument table, and in matrix mode the
// matrix-mode table; special forms come after them and are the compiler's.
// Each table ends with a row whose code is 0. Names compare byte for byte.
//
// `expr_function_tables` gives the three tables that the function-name tests
// (fn_is_function, fn_is_multiarg_function, fn_is_matrix_function) read.
#pragma once
#include <cstdint>

// Argument and result types of a row: 0 numeric, 1 string, 2 matrix.
enum ExprArgType : uint8_t { EXPR_ARG_NUM = 0, EXPR_ARG_STR = 1, EXPR_ARG_MAT = 2 };

struct ExprFuncSpec {
    const char *name;
    int16_t code;
    uint8_t nargs;
    uint8_t argtype;
    uint8_t result;
    int16_t max_version;  // old-name table only: highest version (x100)
};

struct ExprVarargSpec {
    const char *name;
    int16_t code;
    uint8_t min_args;
    uint8_t max_args;
    uint8_t argtype;
    uint8_t result;
};

struct ExprMatrixArgSpec {
    const char *name;
    int16_t code;
};

struct ExprMatmodeSpec {
    const char *name;
    int16_t code;
    uint8_t nargs;
    uint8_t argtype;
};

extern const ExprFuncSpec expr_func_table[];
extern const ExprFuncSpec expr_old_func_table[];
extern const ExprVarargSpec expr_vararg_table[];
extern const ExprMatrixArgSpec expr_matrix_arg_table[];
extern const ExprMatmodeSpec expr_matmode_table[];

struct ExprFunctionTables {
    const ExprFuncSpec *scalar;         // expr_func_table
    const ExprVarargSpec *multiarg;     // recode, irecode, max, min, round
    const ExprMatrixArgSpec *matrix;    // trace, det, rowsof, ...
};
extern const ExprFunctionTables expr_function_tables;

// Lookups by exact name; NULL when absent.
const ExprFuncSpec *expr_func_find(const char *name);
const ExprVarargSpec *expr_vararg_find(const char *name);
const ExprMatrixArgSpec *expr_matrix_arg_find(const char *name);
const ExprMatmodeSpec *expr_matmode_find(const char *name);

// 1 when name is (exactly) a function of the scalar, multi-argument or
// matrix function table; else 0.
int fn_is_function(const char *name);
int fn_is_multiarg_function(const char *name);
int fn_is_matrix_function(const char *name);
