// Scope guards: state that a routine changes comes back on every path that
// leaves the scope, so no restore is repeated before each return.
//
// `on_scope_exit(fn)` runs fn when the returned guard goes out of scope;
// `OutputStateGuard` brings back the output class and quiet level as they
// were when it was made. Guards are neither copied nor moved away from their
// scope.
//
// Needs: the output primitives (output_prims.h) for the saved output state.
#pragma once
#include <utility>

#include "engine/interp/output_prims.h"

template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F fn) : fn_(std::move(fn)) {}
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;
    ~ScopeExit() { fn_(); }

private:
    F fn_;
};

template <class F>
[[nodiscard]] ScopeExit<F> on_scope_exit(F fn) {
    return ScopeExit<F>(std::move(fn));
}

class OutputStateGuard {
public:
    OutputStateGuard() : saved_(out_state_save()) {}
    OutputStateGuard(const OutputStateGuard &) = delete;
    OutputStateGuard &operator=(const OutputStateGuard &) = delete;
    ~OutputStateGuard() { out_state_restore(saved_); }

private:
    OutputState saved_;
};
