// Test support for the syntax tests: the start-up pieces the parsers need,
// a small dataset, a command line to parse and the output it produced.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace syntax_test {

// Start-up once per process; every test gets an empty dataset.
inline void engine_ready() {
    static bool done = false;
    if (done) return;
    done = true;
    init_numeric_limits();
    scratch_init(nullptr);
    ASSERT_EQ(cmd_parse_startup(), 0);
    DsaStore *store = dsa_create(true, false);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_restart(store), 0);
}

class SyntaxTest : public ::testing::Test {
protected:
    output_capture::Capture out;
    std::string line;
    Tokenizer tok{};

    void SetUp() override {
        engine_ready();
        dataset_clear(true);
        by_state = 0;
        by_last_group = 1;
        varabbrev = 1;
        parse_record_reset_specs(&cmd_parse);
    }
    void TearDown() override { dataset_clear(true); }

    // Variables added straight to the store (no name checks), and n
    // observations.
    void make_data(const std::vector<std::string> &names, int nobs = 0) {
        for (const std::string &n : names)
            ASSERT_EQ(dsa_add_var(dsa_current, ST_FLOAT, n.c_str(), "%9.0g"), 0) << n;
        if (nobs > 0) {
            ASSERT_EQ(dsa_add_obs(dsa_current, nobs, true), 0);
        }
    }
    // Points the tokenizer at a copy of text that lives as long as the test.
    Tokenizer *on(const std::string &text) {
        line = text;
        tok_init(&tok, line.data());
        return &tok;
    }
    // Names of the parsed varlist of rec, blank-separated ("_" for -1).
    static std::string names_of(const ParseRecord &rec) {
        std::string s;
        for (int i = 0; i < rec.nvars; ++i) {
            if (i) s += ' ';
            int v = rec.vl_vr[i];
            s += v < 1 ? std::string("_") : std::string(dsa_var_name(dsa_current, v));
        }
        return s;
    }
    std::string output() { return out.text(); }
};

}  // namespace syntax_test
