#include "engine/interp/est_hold.h"

#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/rename_cmd.h"
#include "engine/data/storage_type.h"
#include "engine/data/vars_brought_in.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/ext_macro.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/return_cmds.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"
#include "engine/system/temp_files.h"

int32_t esthold_auto = 0;
uint8_t esthold_temp = 0;

namespace {

constexpr int ESTHOLD_NAME_SIZE = 129;
// State of a hold made with nullok while there were no results.
constexpr int32_t ESTHOLD_NO_RESULTS = -1;
// State of held results whose family was none (e() without a post).
constexpr int32_t ESTHOLD_UNPOSTED = -2;
constexpr char SAMPLE_MARKER[] = "(e)";
constexpr char LABEL_FROM_STORE[] = "esample() from estimates store";
constexpr char LABEL_FROM_HOLD[] = "esample() from _estimates hold";

struct HoldSlot {
    int32_t state = 0;  // 0 free
    std::string name;
    std::string esample_var;
    bool from_store = false;
    uint8_t state2 = 0;
};

HoldSlot slots[ESTHOLD_SLOTS];

// A temporary object name: "__" and six base-36 digits.
bool is_temp_name(const std::string &name)
{
    if (name.size() != 8 || name.compare(0, 2, "__") != 0)
        return false;
    for (size_t i = 2; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// A held marker comes back only while it still looks like one.
bool marker_values_ok(int v)
{
    if (dsa_current->typ[v - 1] != ST_BYTE)
        return false;
    for (int i = 1; i <= cur_N; ++i) {
        const double x = dsa_get_num(dsa_current, v, i);
        if (x != 0 && x != 1)
            return false;
    }
    return true;
}

int slot_of(const std::string &name)
{
    for (int s = 0; s < ESTHOLD_SLOTS; ++s)
        if (slots[s].state != 0 && slots[s].name == name)
            return s;
    return -1;
}

// The marker "(e)" is always the last variable (listings and saving rely on
// it), so it is made anew at the end rather than renamed in place.
int new_marker_from(int src)
{
    const uint8_t saved = internal_op;
    internal_op = 1;
    const int rc = var_add(SAMPLE_MARKER, ST_BYTE);
    internal_op = saved;
    if (rc != 0)
        return rc;
    const int v = cur_K;
    for (int i = 1; i <= cur_N; ++i)
        dsa_set_num(dsa_current, v, i, dsa_get_num(dsa_current, src, i));
    return 0;
}

void drop_var(int v)
{
    const int pos = sortorder_pos(v);
    if (pos >= 0)
        sortorder_cut(pos);
    dsa_drop_var(dsa_current, v, true);
}

// The marker takes the hold's e(sample) name; with copy a new marker takes
// its place.
int set_marker_aside(const char *name, bool copy, const char *label)
{
    const int marker = var_find(SAMPLE_MARKER);
    if (marker <= 0)
        return 0;
    if (int rc = var_rename(marker, name))
        return rc;
    const int held = var_find(name);
    var_label_set(held, label, nullptr);
    if (copy)
        if (int rc = new_marker_from(held)) {
            const uint8_t saved = internal_op;
            internal_op = 1;
            var_rename(held, SAMPLE_MARKER);
            internal_op = saved;
            var_label_set(held, "", nullptr);
            return rc;
        }
    // The copy of the marker is the user's variable now.
    ds_vars_brought_in();
    return 0;
}

void release(int s)
{
    if (slots[s].state != 0 && slots[s].state != ESTHOLD_NO_RESULTS) {
        eresult_free_slot(s);
        const int v = var_find(slots[s].esample_var.c_str());
        if (v > 0)
            drop_var(v);
    }
    slots[s] = HoldSlot{};
    if (esthold_auto == s + 1)
        esthold_auto = 0;
}

void recompute_temp()
{
    esthold_temp = 0;
    for (const HoldSlot &h : slots)
        if (h.state != 0 && is_temp_name(h.name))
            esthold_temp = 1;
}

int hold_cmd()
{
    const std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty())
        return error(198);
    if (int rc = name_check(name.c_str(), true))
        return rc;
    if (slot_of(name) >= 0)
        return name_error(3, name.c_str());
    if (int rc = ext_parse_options_only())
        return rc;
    ParseRecord *rec = &cmd_parse;
    const bool copy = opt_switch(&cmd_tok, rec, "copy", 1, 0) == 1;
    const bool restore = opt_switch(&cmd_tok, rec, "restore", 1, 0) == 1;
    const bool nullok = opt_switch(&cmd_tok, rec, "nullok", 1, 0) == 1;
    const bool estimates = opt_switch(&cmd_tok, rec, "estimates", 9, 0) == 1;
    const bool estsystem = opt_switch(&cmd_tok, rec, "estsystem", 9, 0) == 1;
    char varname[ESTHOLD_NAME_SIZE] = "";
    opt_text(&cmd_tok, rec, "varname", 3, varname, sizeof varname);
    if (int rc = opt_check_leftover(&cmd_tok, rec))
        return rc;
    const std::string esample = varname[0] != '\0' ? varname : name;
    if (int rc = name_check(esample.c_str(), true))
        return rc;
    if (int v = var_lookup(esample.c_str(), VL_NEW, 1); v < 0)
        return -v;

    const bool have = eresult_exist();
    if (!have && !nullok)
        return error(301);
    if (restore && esthold_auto != 0) {
        out_error("already exist held estimates for automatic restore\n");
        return 621;
    }
    int slot = -1;
    if (estsystem && slots[ESTHOLD_SYSTEM_SLOT].state == 0)
        slot = ESTHOLD_SYSTEM_SLOT;
    for (int s = 0; slot < 0 && s < ESTHOLD_SYSTEM_SLOT; ++s)
        if (slots[s].state == 0)
            slot = s;
    if (slot < 0)
        return error(1000);
    HoldSlot &h = slots[slot];
    h.state = ESTHOLD_NO_RESULTS;
    if (have) {
        const char *label = estimates ? LABEL_FROM_STORE : LABEL_FROM_HOLD;
        EstHoldState held;
        if (int rc = eresult_hold_slot(slot, copy, &held))
            return error(rc);
        if (int rc = set_marker_aside(esample.c_str(), copy, label)) {
            // Nothing may be lost: the results go back where they were.
            if (copy)
                eresult_free_slot(slot);
            else
                eresult_unhold_slot(slot, held);
            return rc;
        }
        h.state = held.kind != 0 ? held.kind : ESTHOLD_UNPOSTED;
        h.state2 = held.names_have_ops;
    }
    h.name = name;
    h.esample_var = esample;
    h.from_store = estimates;
    if (restore)
        esthold_auto = slot + 1;
    if (is_temp_name(name))
        esthold_temp = 1;
    return 0;
}

int unhold_cmd()
{
    const std::string name = tok_get(&cmd_tok, tok_delims);
    const int slot = name.empty() ? -1 : slot_of(name);
    if (slot < 0) {
        out_error("estimates ");
        return err_not_found(name.c_str());
    }
    if (int rc = ext_parse_options_only())
        return rc;
    const bool keep = opt_switch(&cmd_tok, &cmd_parse, "not", 3, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    if (keep) {
        if (esthold_auto != slot + 1) {
            out_error("estimates ");
            out_text(name.c_str());
            out_text(" not preserved with restore option\n");
            return 198;
        }
        esthold_auto = 0;
        return 0;
    }
    esthold_restore(slot);
    return 0;
}

int dir_cmd()
{
    if (int rc = ext_parse_options_only())
        return rc;
    const bool only_store = opt_switch(&cmd_tok, &cmd_parse, "estimates", 9, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse))
        return rc;
    rresult_clear();
    std::string names, vars;
    auto add = [](std::string &list, const std::string &word) {
        if (list.size() + word.size() + 1 > static_cast<size_t>(line_max))
            return;
        if (!list.empty())
            list += ' ';
        list += word;
    };
    out_class = OUT_TEXT;
    for (const HoldSlot &h : slots) {
        if (h.state == 0 || (only_store && !h.from_store))
            continue;
        out_text(h.name.c_str());
        out_newline();
        add(names, h.name);
        add(vars, h.esample_var);
    }
    if (!names.empty())
        rresult_set_macro("names", names.c_str(), static_cast<int>(names.size()));
    if (!vars.empty())
        rresult_set_macro("varnames", vars.c_str(), static_cast<int>(vars.size()));
    return out_break;
}

int drop_cmd()
{
    bool marked[ESTHOLD_SLOTS] = {};
    bool any = false;
    for (;;) {
        const std::string name = tok_get(&cmd_tok, tok_delims);
        if (name.empty())
            break;
        any = true;
        if (name == "_all") {
            for (int s = 0; s < ESTHOLD_SLOTS; ++s)
                marked[s] = slots[s].state != 0;
            continue;
        }
        const int s = slot_of(name);
        if (s < 0)
            return error(198);
        marked[s] = true;
    }
    if (!any)
        return error(198);
    for (int s = 0; s < ESTHOLD_SLOTS; ++s)
        if (marked[s])
            release(s);
    recompute_temp();
    return 0;
}

}  // namespace

int estimates_cmd(int)
{
    const std::string sub = tok_get(&cmd_tok, tok_delims);
    if (!sub.empty()) {
        if (abbrev_match(sub.c_str(), "hold", 1))
            return hold_cmd();
        if (abbrev_match(sub.c_str(), "unhold", 1))
            return unhold_cmd();
        if (abbrev_match(sub.c_str(), "dir", 3))
            return dir_cmd();
        if (abbrev_match(sub.c_str(), "drop", 4))
            return drop_cmd();
        if (abbrev_match(sub.c_str(), "clear", 5)) {
            if (tok_get(&cmd_tok, tok_delims)[0] != '\0')
                return error(198);
            esthold_clear_all();
            return 0;
        }
    }
    return error(198);
}

int estimates_old_cmd(int mode)
{
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    const std::string sub = tok_get(&cmd_tok, tok_delims);
    tok_restore_pos(&cmd_tok, &pos);
    const char *w = sub.c_str();
    const bool hold_word = !sub.empty() && (abbrev_match(w, "hold", 1) || abbrev_match(w, "unhold", 1) ||
                                            abbrev_match(w, "dir", 3) || abbrev_match(w, "drop", 4));
    return hold_word ? estimates_cmd(mode) : ereturn_cmd(mode);
}

void esthold_restore(int slot)
{
    if (slot < 0 || slot >= ESTHOLD_SLOTS || slots[slot].state == 0)
        return;
    HoldSlot &h = slots[slot];
    est_clear_all();
    if (h.state != ESTHOLD_NO_RESULTS) {
        EstHoldState held;
        held.kind = h.state == ESTHOLD_UNPOSTED ? 0 : h.state;
        held.names_have_ops = h.state2;
        eresult_unhold_slot(slot, held);
        const int v = var_find(h.esample_var.c_str());
        if (v > 0 && marker_values_ok(v) && new_marker_from(v) == 0)
            drop_var(v);
        h.state = ESTHOLD_NO_RESULTS;  // nothing left in the slot to free
    }
    release(slot);
}

void esthold_drop_level(int mark)
{
    if (!esthold_temp)
        return;
    for (int s = 0; s < ESTHOLD_SLOTS; ++s)
        if (slots[s].state != 0 && tempname_since(slots[s].name.c_str(), mark))
            release(s);
    recompute_temp();
}

void esthold_clear_all()
{
    for (int s = 0; s < ESTHOLD_SLOTS; ++s)
        release(s);
    esthold_temp = 0;
}
