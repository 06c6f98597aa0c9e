// The assert command: checks that an expression is true in every selected
// observation; 9 "assertion is false" otherwise. Under by the counts run
// over all groups and the report comes once, after the last group.
//
// Needs: the parse record, option readers, the expression evaluator and its
// opcodes (to tell whether an expression depends on the observation), the
// by state of the interpreter.
#pragma once

struct ExprProgram;

// Dispatcher handler.
int assert_cmd(int mode);
// 1 when the compiled code reads something that differs between
// observations (variables, _n, sum(), uniform0()...).
int expr_depends_on_obs(const ExprProgram *prog);
