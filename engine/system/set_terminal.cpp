// set inkey, set outkey and set term: the key and output sequences and the
// screen size of terminal use.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/set_cmd.h"
#include "engine/system/terminal_keys.h"

TermOutKey term_out_keys[TERM_OUT_KEY_COUNT] = {
    {"ceol", ""}, {"ceod", ""}, {"delc", ""}, {"cm", ""},
    {"up", ""},   {"ks", ""},   {"ke", ""},   {"bc", ""},
};
int term_cols = 0;
int term_lines = 0;

namespace {

struct KeyName {
    const char *name;
    int code;
};

constexpr KeyName KEY_NAMES[] = {
    {"up", 328},  {"dn", 329},   {"rgt", 330}, {"lft", 331},  {"home", 332}, {"eol", 333},
    {"bs", 334},  {"era", 335},  {"hack", 336}, {"ins", 337}, {"del", 338},  {"fwd", 339},
    {"bck", 340}, {"sk", 341},   {"pgup", 370}, {"pgdn", 371}, {"F1", 351},  {"F2", 352},
    {"F3", 353},  {"F4", 354},   {"F5", 355},  {"F6", 356},   {"F7", 357},   {"F8", 358},
    {"F9", 359},  {"F10", 360},
};

constexpr char SEQ_DELIMS[] = " ";

// The sequence after the name: single characters or <code>, blank
// separated; ESC only first, at most USER_KEY_SEQ_MAX characters.
int read_sequence(std::string *seq) {
    seq->clear();
    for (;;) {
        std::string t = tok_get(&cmd_tok, SEQ_DELIMS);
        if (t.empty()) return 0;
        int ch;
        if (t.size() == 1) {
            ch = static_cast<unsigned char>(t[0]);
        } else if (t.front() == '<' && t.back() == '>' && t.size() > 2) {
            std::string digits = t.substr(1, t.size() - 2);
            if (text_to_int(digits.c_str(), &ch) != 0 || ch < 1 || ch > 255) return error(198);
        } else {
            return error(198);
        }
        if (ch == 27 && !seq->empty()) return error(198);
        if (seq->size() >= static_cast<size_t>(USER_KEY_SEQ_MAX)) return error(198);
        seq->push_back(static_cast<char>(ch));
    }
}

}  // namespace

int set_inkey(bool input) {
    std::string name = tok_get(&cmd_tok, tok_delims);
    int rc = name_check(name.c_str(), true);
    if (rc != 0) return rc;
    std::string seq;
    rc = read_sequence(&seq);
    if (rc != 0) return rc;
    if (!input) {
        for (TermOutKey &k : term_out_keys) {
            if (name == k.name) {
                std::snprintf(k.seq, sizeof k.seq, "%s", seq.c_str());
                return 0;
            }
        }
        return error(198);
    }
    int code = 0;
    for (const KeyName &k : KEY_NAMES)
        if (name == k.name) code = k.code;
    if (code == 0) return error(198);
    for (int i = 0; i < user_key_count; i++) {
        if (user_keys[i].code == code) {
            std::snprintf(user_keys[i].seq, sizeof user_keys[i].seq, "%s", seq.c_str());
            return 0;
        }
    }
    // The table is full: a further key is refused.
    if (user_key_count >= USER_KEY_MAX) return error(198);
    std::snprintf(user_keys[user_key_count].seq, sizeof user_keys[user_key_count].seq, "%s", seq.c_str());
    user_keys[user_key_count].code = code;
    user_key_count++;
    return 0;
}

int set_term() {
    std::string which = tok_get(&cmd_tok, tok_delims);
    std::string num = tok_get(&cmd_tok, tok_delims_nopm);
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    int n;
    if (text_to_int(num.c_str(), &n) != 0 || n <= 9 || n > 1000) return error(198);
    if (which == "cols") term_cols = n;
    else if (which == "lines") term_lines = n;
    else return error(198);
    return 0;
}
