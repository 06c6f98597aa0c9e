#include "console/renditions.h"
#include "engine/system/set_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/more_switch.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/exit.h"
#include "engine/system/prefs_store.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

namespace {

// Row conditions.
enum SetCond : uint8_t {
    C_ANY,
    C_BELOW7,
    C_BELOW8,
    C_FROM8,
    C_BELOW9,
    C_DEBUG,
    C_WINDOWED,
};

using SetHandler = int (*)(const char *name);

struct SetRow {
    const char *name;
    int8_t min;  // 0: only the whole name
    SetCond cond;
    SetHandler handler;
};

constexpr int WHOLE = 0;

int h_irrelevant(const char *name) { return set_note_irrelevant(name); }
int h_obsolete(const char *name) { return set_note_obsolete(name); }
int h_onoff_pref(const char *name);
int h_onoff_plain(const char *name);
int h_int(const char *name) { return set_int_option(name); }
int h_word(const char *name) { return set_word_choice(name); }
int h_proxy_text(const char *name) { return set_proxy_text(name); }
int h_memory(const char *name) { return set_memory_setting(name); }

// The windowed program's rows that the console answers with the
// irrelevant-in-this-version note.
int h_window_only(const char *name) {
    if (!cmd_table_windowed) return set_note_irrelevant(name);
    return set_int_option(name);
}

// on/off switches recorded with `permanently`, and their settings.
struct FlagRef {
    const char *name;
    uint8_t *flag;
};
const FlagRef PREF_SWITCHES[] = {
    {"varabbrev", &varabbrev},       {"ubuntu_13_10", &ubuntu_13_10},
    {"traceindent", &traceindent},   {"traceexpand", &traceexpand},
    {"tracenumber", &tracenumber},   {"tracesep", &tracesep},
    {"rmsg", &rmsg},                 {"netdebug", &netdebug},
    {"mapsymbols", &mapsymbols},     {"tolvalnum", &tolvalnum},
    {"tolvaoptimize", &tolvaoptimize}, {"tolvastrict", &tolvastrict},
    {"tolvatvofirst", &tolvatvofirst}, {"tolvadebug", &tolvadebug},
    {"marginscmd", &marginscmd},     {"fastscroll", &fastscroll},
    {"checksum", &checksum_setting}, {"coeftabresults", &coeftabresults},
    {"buildfvinfo", &buildfvinfo},
};
// on/off switches never recorded.
const FlagRef PLAIN_SWITCHES[] = {
    {"beep", &beep_setting},
    {"bmat", &bmat},
    {"rssmat", &rssmat},
    {"di_g", &di_g},
    {"excelxlsxlargefile", &excelxlsxlargefile},
    {"getsockopt", &getsockopt_setting},
    {"guixeqcmd", &guixeqcmd},
    {"graphexttext", &graphexttext},
    {"helpcolor", &helpcolor},
    {"loghelp", &loghelp},
    {"plot", &plot_setting},
    {"tracecode", &tracecode},
    {"tracetime", &tracetime},
    {"debug", &debug},
    {"regress", &update_oride},
    {"update_oride", &update_oride},
    {"java_debugger", &java_debugger},
    {"java_jconsole", &java_jconsole},
};

uint8_t *find_flag(const FlagRef *table, size_t n, const char *name) {
    for (size_t i = 0; i < n; i++)
        if (std::strcmp(table[i].name, name) == 0) return table[i].flag;
    return nullptr;
}

int h_onoff_pref(const char *name) {
    uint8_t *flag = find_flag(PREF_SWITCHES, sizeof PREF_SWITCHES / sizeof *PREF_SWITCHES, name);
    if (!flag) return error(9000);
    if (std::strcmp(name, "fastscroll") == 0 && !cmd_table_windowed) return set_note_irrelevant(name);
    return set_onoff_option(name, flag);
}

int h_onoff_plain(const char *name) {
    uint8_t *flag = find_flag(PLAIN_SWITCHES, sizeof PLAIN_SWITCHES / sizeof *PLAIN_SWITCHES, name);
    if (!flag) return error(9000);
    return parse_on_off(&cmd_tok, flag, true);
}

// The console program has no event pump to tune.
int h_poll(const char *name) {
    if (!cmd_table_windowed) return set_note_irrelevant(name);
    return set_pollrate(std::strcmp(name, "pollrate") == 0);
}

int h_conren(const char *) { return conren_set(); }

int h_display_log(const char *) { return set_linesize_pagesize(false, nullptr); }
int h_linesize(const char *name) { return set_linesize_pagesize(true, name); }

int h_inkey(const char *name) {
    if (std::strcmp(name, "term") == 0) return set_term();
    return set_inkey(std::strcmp(name, "inkey") == 0);
}

const SetRow ROWS_A[] = {
    {"ANSI", 1, C_BELOW8, h_obsolete},
};
const SetRow ROWS_a[] = {
    {"adosize", 1, C_ANY, h_int},
    {"autotabgraphs", 12, C_ANY, h_irrelevant},
};
const SetRow ROWS_b[] = {
    {"beep", 1, C_ANY, h_onoff_plain},
    {"bmat", WHOLE, C_ANY, h_onoff_plain},
    {"buildfvinfo", WHOLE, C_ANY, h_onoff_pref},
};
const SetRow ROWS_c[] = {
    {"charset", WHOLE, C_ANY, h_irrelevant},
    {"checksum", WHOLE, C_ANY, h_onoff_pref},
    {"clevel", WHOLE, C_ANY, [](const char *) { return set_level(true); }},
    {"conren", WHOLE, C_ANY, h_conren},
    {"copycolor", WHOLE, C_ANY, h_irrelevant},
    {"curscm", WHOLE, C_ANY, [](const char *) { return set_curscm(); }},
    {"coeftabresults", WHOLE, C_ANY, h_onoff_pref},
    {"cmdtitle", 7, C_ANY, h_irrelevant},
    {"cformat", WHOLE, C_ANY, [](const char *) { return set_number_format('c'); }},
};
const SetRow ROWS_d[] = {
    {"debug", WHOLE, C_ANY, h_onoff_plain},
    {"display", 1, C_BELOW7, h_display_log},
    {"dp", WHOLE, C_ANY, h_word},
    {"di_g", WHOLE, C_ANY, h_onoff_plain},
    {"dlgcert", WHOLE, C_WINDOWED, [](const char *) { return set_dlgcert(); }},
};
const SetRow ROWS_e[] = {
    {"eolchar", 5, C_ANY, h_irrelevant},
    {"emptycells", 9, C_ANY, h_word},
    {"excelxlsxlargefile", WHOLE, C_ANY, h_onoff_plain},
};
const SetRow ROWS_f[] = {
    {"fastscroll", WHOLE, C_ANY, h_onoff_pref},
    {"fvwrapon", WHOLE, C_ANY, [](const char *n) { return set_fv_wrap(n); }},
    {"fvwrap", WHOLE, C_ANY, [](const char *n) { return set_fv_wrap(n); }},
    {"fvlabel", 5, C_ANY, [](const char *n) { return set_fv_wrap(n); }},
    {"flag", WHOLE, C_DEBUG, [](const char *) { return set_flag(); }},
};
const SetRow ROWS_g[] = {
    {"getsockopt", WHOLE, C_ANY, h_onoff_plain},
    {"graphics", 1, C_ANY, [](const char *) { return set_graphics(); }},
    {"guixeqcmd", WHOLE, C_ANY, h_onoff_plain},
    {"graphexttext", WHOLE, C_ANY, h_onoff_plain},
};
const SetRow ROWS_h[] = {
    {"help", 1, C_BELOW9, h_obsolete},
    {"helpcolor", WHOLE, C_ANY, h_onoff_plain},
    {"httpproxy", WHOLE, C_ANY, [](const char *n) { return set_proxy_switch(n, &httpproxy); }},
    {"httpproxyhost", WHOLE, C_ANY, h_proxy_text},
    {"httpproxyport", WHOLE, C_ANY, [](const char *) { return set_proxy_port(); }},
    {"httpproxyauth", 10, C_ANY, [](const char *) { return set_proxy_switch("httpproxyauth", &httpproxyauth); }},
    {"httpproxyuser", WHOLE, C_ANY, h_proxy_text},
    {"httpproxypw", WHOLE, C_ANY, h_proxy_text},
    {"httpsendport", WHOLE, C_ANY, [](const char *n) { return set_proxy_switch(n, &httpsendport); }},
};
const SetRow ROWS_i[] = {
    {"inkey", WHOLE, C_ANY, h_inkey},
    {"icmap", WHOLE, C_ANY, h_irrelevant},
    {"include_bitmap", WHOLE, C_ANY, h_irrelevant},
    {"importcase", WHOLE, C_ANY, h_word},
};
const SetRow ROWS_j[] = {
    {"java_heapinit", WHOLE, C_ANY, [](const char *) { return set_java_heapinit(); }},
    {"java_heapmax", WHOLE, C_ANY, [](const char *) { return set_java_heapmax(); }},
    {"java_vmpath", WHOLE, C_ANY, [](const char *) { return set_java_vmpath(); }},
    {"java_debugger", WHOLE, C_DEBUG, h_onoff_plain},
    {"java_jconsole", WHOLE, C_DEBUG, h_onoff_plain},
};
const SetRow ROWS_l[] = {
    {"level", 1, C_ANY, [](const char *) { return set_level(false); }},
    {"linegap", 5, C_ANY, h_window_only},
    {"linesize", 2, C_ANY, h_linesize},
    {"locale_ui", WHOLE, C_ANY, [](const char *) { return set_locale_ui(); }},
    {"locale_functions", 8, C_ANY, [](const char *) { return set_locale_functions(); }},
    {"log", 2, C_BELOW7, h_display_log},
    {"loghelp", WHOLE, C_ANY, h_onoff_plain},
    {"logtype", 4, C_ANY, h_word},
    {"lstretch", WHOLE, C_ANY, [](const char *) { return set_fv_display('l'); }},
};
const SetRow ROWS_m[] = {
    {"matsize", 3, C_ANY, h_irrelevant},
    {"maxdb", WHOLE, C_ANY, h_window_only},
    {"maxiter", WHOLE, C_ANY, h_int},
    {"maxobs", 4, C_ANY, h_irrelevant},
    {"memory", 3, C_ANY, h_irrelevant},
    {"maxvar", WHOLE, C_ANY, [](const char *) { return set_maxvar(); }},
    {"more", 2, C_ANY, [](const char *) { return set_more(); }},
    {"mapsymbols", WHOLE, C_ANY, h_onoff_pref},
    {"min_memory", WHOLE, C_ANY, h_memory},
    {"max_memory", WHOLE, C_ANY, h_memory},
    {"marginscmd", WHOLE, C_ANY, h_onoff_pref},
    {"marginsatvars", WHOLE, C_ANY, [](const char *) { return set_margins_list(0); }},
    {"marginsdxvars", WHOLE, C_ANY, [](const char *) { return set_margins_list(1); }},
    {"marginsmvars", WHOLE, C_ANY, [](const char *) { return set_margins_list(2); }},
    {"marginsrevars", WHOLE, C_ANY, [](const char *) { return set_margins_list(3); }},
};
const SetRow ROWS_n[] = {
    {"netdebug", WHOLE, C_ANY, h_onoff_pref},
    {"niceness", WHOLE, C_ANY, h_memory},
    {"notifyuser", WHOLE, C_ANY, h_irrelevant},
};
const SetRow ROWS_o[] = {
    {"obs", 2, C_ANY, [](const char *) { return set_obs(); }},
    {"odbcmgr", WHOLE, C_ANY, h_word},
    {"outkey", WHOLE, C_ANY, h_inkey},
    {"odbcdriver", WHOLE, C_ANY, h_word},
    {"output", 2, C_ANY, [](const char *) { return set_output(); }},
};
const SetRow ROWS_p[] = {
    {"pagesize", 2, C_ANY, h_linesize},
    {"postunlinktimeout", WHOLE, C_ANY, h_irrelevant},
    {"processors", 9, C_ANY, [](const char *n) { return set_refused(n); }},
    {"procs_use", WHOLE, C_ANY, [](const char *n) { return set_refused(n); }},
    {"plot", WHOLE, C_BELOW8, h_onoff_plain},
    {"pollrate", WHOLE, C_ANY, h_poll},
    {"polltime", WHOLE, C_ANY, h_poll},
    {"playsnd", WHOLE, C_ANY, h_irrelevant},
    {"prefix", 1, C_BELOW8, [](const char *) { return set_prefix(true); }},
    {"prefix", WHOLE, C_FROM8, [](const char *) { return set_prefix(false); }},
    {"printcolor", WHOLE, C_ANY, [](const char *n) { return set_printcolor(n, &printcolor); }},
    {"profiling", WHOLE, C_ANY, [](const char *) { return set_profiling(); }},
    {"pformat", WHOLE, C_ANY, [](const char *) { return set_number_format('p'); }},
};
const SetRow ROWS_r[] = {
    {"regress", WHOLE, C_DEBUG, h_onoff_plain},
    {"rmsg", 1, C_ANY, h_onoff_pref},
    {"rssmat", WHOLE, C_ANY, h_onoff_plain},
    {"reventries", 7, C_ANY, [](const char *n) {
         if (!cmd_table_windowed) return set_note_irrelevant(n);
         return set_reventries();
     }},
    {"revwindow", 6, C_ANY, h_irrelevant},
    {"revkeyboard", 6, C_ANY, h_irrelevant},
    {"rngstate", WHOLE, C_ANY, [](const char *n) { return set_seed_family(n); }},
    {"rngstate_kiss32", WHOLE, C_ANY, [](const char *n) { return set_seed_family(n); }},
    {"rngstate_mt64", WHOLE, C_ANY, [](const char *n) { return set_seed_family(n); }},
    {"rng", WHOLE, C_ANY, [](const char *) { return set_rng(); }},
};
const SetRow ROWS_s[] = {
    {"scheme", WHOLE, C_ANY, [](const char *) { return set_scheme(); }},
    {"scrollbufsize", WHOLE, C_ANY, h_window_only},
    {"smoothfonts", 7, C_ANY, h_irrelevant},
    {"searchdefault", 7, C_ANY, h_word},
    {"seed0", WHOLE, C_ANY, [](const char *) { return set_seed0(); }},
    {"seed", 2, C_ANY, [](const char *) { return set_seed_family("seed"); }},
    {"seed_kiss32", WHOLE, C_ANY, [](const char *n) { return set_seed_family(n); }},
    {"seed_mt64", WHOLE, C_ANY, [](const char *n) { return set_seed_family(n); }},
    {"segmentsize", WHOLE, C_ANY, h_memory},
    {"sortseed", WHOLE, C_ANY, [](const char *) { return set_sortseed(); }},
    {"smalldlg", WHOLE, C_ANY, h_irrelevant},
    {"sformat", WHOLE, C_ANY, [](const char *) { return set_number_format('s'); }},
    {"showbaselevels", 8, C_ANY, [](const char *) { return set_fv_display('b'); }},
    {"showemptycells", 9, C_ANY, [](const char *) { return set_fv_display('e'); }},
    {"showomitted", 8, C_ANY, [](const char *) { return set_fv_display('o'); }},
};
const SetRow ROWS_t[] = {
    {"term", WHOLE, C_ANY, h_inkey},
    {"textsize", 2, C_ANY, [](const char *) { return set_textsize(); }},
    {"timeout1", WHOLE, C_ANY, [](const char *n) { return set_timeout(n, &timeout1); }},
    {"timeout2", WHOLE, C_ANY, [](const char *n) { return set_timeout(n, &timeout2); }},
    {"tolvacache", 5, C_ANY, h_int},
    {"tolvalnum", WHOLE, C_ANY, h_onoff_pref},
    {"tolvadebug", WHOLE, C_ANY, h_onoff_pref},
    {"tolvastrict", WHOLE, C_ANY, h_onoff_pref},
    {"tolvatvofirst", WHOLE, C_ANY, h_onoff_pref},
    {"tolvaoptimize", WHOLE, C_ANY, h_onoff_pref},
    {"tolvafavor", 5, C_ANY, h_word},
    {"tolvalibs", WHOLE, C_ANY, [](const char *) { return set_tolvalibs(); }},
    {"tol", WHOLE, C_DEBUG, [](const char *) { return set_tol(); }},
    {"trace", 2, C_ANY, [](const char *) { return set_trace(); }},
    {"tracecode", WHOLE, C_ANY, h_onoff_plain},
    {"tracetime", WHOLE, C_ANY, h_onoff_plain},
    {"tracedepth", 6, C_ANY, [](const char *) { return set_tracedepth(); }},
    {"tracehilite", 6, C_ANY, [](const char *) { return set_tracehilite(); }},
    {"traceindent", 6, C_ANY, h_onoff_pref},
    {"traceexpand", 6, C_ANY, h_onoff_pref},
    {"tracenumber", 6, C_ANY, h_onoff_pref},
    {"tracesep", 6, C_ANY, h_onoff_pref},
    {"type", 2, C_ANY, [](const char *) { return set_type(); }},
};
const SetRow ROWS_u[] = {
    {"ubuntu_13_10", WHOLE, C_WINDOWED, h_onoff_pref},
    {"uncompress", WHOLE, C_ANY, [](const char *) { return set_uncompress(); }},
    {"unlinktimeout", WHOLE, C_ANY, h_irrelevant},
    {"update_oride", WHOLE, C_DEBUG, h_onoff_plain},
    {"update_query", WHOLE, C_ANY, h_irrelevant},
    {"update_interval", WHOLE, C_ANY, h_irrelevant},
    {"update_prompt", WHOLE, C_ANY, h_irrelevant},
    {"usecharalignment", WHOLE, C_ANY, [](const char *) { return set_usecharalignment(); }},
};
const SetRow ROWS_v[] = {
    {"varabbrev", WHOLE, C_ANY, h_onoff_pref},
    {"varlabelpos", 6, C_ANY, h_irrelevant},
    {"varwindow", 6, C_ANY, h_irrelevant},
    {"varkeyboard", 6, C_ANY, h_irrelevant},
    {"video", 1, C_BELOW8, h_obsolete},
    {"virtual", 3, C_ANY, [](const char *) { return set_virtual(); }},
};
const SetRow ROWS_x[] = {
    {"xptheme", WHOLE, C_ANY, h_irrelevant},
};

struct SetChain {
    const SetRow *rows;
    size_t count;
};

template <size_t N>
constexpr SetChain chain(const SetRow (&rows)[N]) {
    return {rows, N};
}

SetChain chain_for(unsigned char c) {
    switch (c) {
    case 'A': return chain(ROWS_A);
    case 'a': return chain(ROWS_a);
    case 'b': return chain(ROWS_b);
    case 'c': return chain(ROWS_c);
    case 'd': return chain(ROWS_d);
    case 'e': return chain(ROWS_e);
    case 'f': return chain(ROWS_f);
    case 'g': return chain(ROWS_g);
    case 'h': return chain(ROWS_h);
    case 'i': return chain(ROWS_i);
    case 'j': return chain(ROWS_j);
    case 'l': return chain(ROWS_l);
    case 'm': return chain(ROWS_m);
    case 'n': return chain(ROWS_n);
    case 'o': return chain(ROWS_o);
    case 'p': return chain(ROWS_p);
    case 'r': return chain(ROWS_r);
    case 's': return chain(ROWS_s);
    case 't': return chain(ROWS_t);
    case 'u': return chain(ROWS_u);
    case 'v': return chain(ROWS_v);
    case 'x': return chain(ROWS_x);
    default: return {nullptr, 0};
    }
}

bool cond_holds(SetCond c) {
    switch (c) {
    case C_ANY: return true;
    case C_BELOW7: return version_in_force < 700;
    case C_BELOW8: return version_in_force < 800;
    case C_FROM8: return version_in_force >= 800;
    case C_BELOW9: return version_in_force < 900;
    case C_DEBUG: return debug != 0;
    case C_WINDOWED: return cmd_table_windowed;
    }
    return false;
}

// Rows the console program answers differently: pollrate and polltime must
// be typed whole there.
int row_min(const SetRow &row) {
    if (!cmd_table_windowed &&
        (std::strcmp(row.name, "pollrate") == 0 || std::strcmp(row.name, "polltime") == 0))
        return WHOLE;
    return row.min;
}

bool row_matches(const SetRow &row, const char *word) {
    const int min = row_min(row);
    if (min == WHOLE) return std::strcmp(word, row.name) == 0;
    return abbrev_match(word, row.name, min) != 0;
}

// Runs the query command (set with nothing after it).
int run_query() {
    CmdChain q = cmd_chain_full('q');
    for (int i = 0; i < q.count; i++) {
        if (std::strcmp(q.rows[i].name, "query") == 0 && q.rows[i].handler)
            return q.rows[i].handler(q.rows[i].mode);
    }
    return 0;
}

void write_text_line(const char *tagl) {
    out_class = OUT_TEXT;
    out_tagl(tagl);
    out_newline();
}

}  // namespace

// ---- the command ----------------------------------------------------------

int set_cmd(int) {
    if (by_state != 0) return error(190);
    char word[TOK_BUF_SIZE];
    std::snprintf(word, sizeof word, "%s", tok_get(&cmd_tok, tok_delims));
    if (word[0] == '\0') return run_query();
    SetChain ch = chain_for(static_cast<unsigned char>(word[0]));
    for (size_t i = 0; i < ch.count; i++) {
        const SetRow &row = ch.rows[i];
        if (!cond_holds(row.cond) || !row_matches(row, word)) continue;
        return row.handler(row.name);
    }
    out_class = OUT_ERROR;
    std::string msg = std::string("-set ") + word + "- not allowed; '" + word + "' not recognized";
    out_text(msg.c_str());
    out_newline();
    return 199;
}

// ---- shared protocol ------------------------------------------------------

int set_note_irrelevant(const char *name) {
    std::string t = std::string("(-set ") + name + "- irrelevant in this version of Kelvo)";
    out_class = OUT_TEXT;
    out_text(t.c_str());
    out_newline();
    return 0;
}

int set_note_obsolete(const char *name) {
    std::string t = std::string("(-set ") + name + "- is irrelevant nowadays)";
    out_class = OUT_TEXT;
    out_text(t.c_str());
    out_newline();
    return 0;
}

void set_note_recorded(const char *name) {
    std::string t = std::string("({cmd:set ") + name + "} preference recorded)";
    write_text_line(t.c_str());
}

int set_read_rest(bool allow_options, int *permanently, int perm_default) {
    if (permanently) *permanently = 0;
    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = allow_options ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc != 0) return rc;
    if (allow_options && permanently)
        *permanently = opt_switch(&cmd_tok, rec, "permanently", 4, perm_default) == 1 ? 1 : 0;
    return opt_check_leftover(&cmd_tok, rec);
}

int set_read_onoff(uint8_t *value) {
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] == '\0') return err_required("on or off");
    if (std::strcmp(t, "on") == 0) *value = 1;
    else if (std::strcmp(t, "off") == 0) *value = 0;
    else return err_found_where_expected(t, 1, "on or off", 0);
    return 0;
}

int set_onoff_option(const char *name, uint8_t *flag) {
    uint8_t v = 0;
    int rc = set_read_onoff(&v);
    if (rc != 0) return rc;
    int perm = 0;
    rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    *flag = v;
    if (perm) {
        pref_set_int(SET_PREF_SECTION, name, v);
        set_note_recorded(name);
    }
    return 0;
}

int parse_on_off(Tokenizer *t, uint8_t *flag, bool check_rest) {
    const char *w = tok_get(t, tok_delims);
    uint8_t v;
    if (w[0] == '\0') return err_required("on or off");
    if (std::strcmp(w, "on") == 0) v = 1;
    else if (std::strcmp(w, "off") == 0) v = 0;
    else return err_found_where_expected(w, 1, "on or off", 0);
    if (check_rest) {
        int rc = tok_expect_char(t, 0);
        if (rc != 0) return rc;
    }
    *flag = v;
    return 0;
}

char *onoff_text(char *dst, bool on) {
    std::memcpy(dst, on ? "on" : "off", on ? 3 : 4);
    return dst;
}

// ---- recorded settings at start-up ----------------------------------------

namespace {

void apply_int(const char *key, int *setting) { *setting = pref_get_int(SET_PREF_SECTION, key, *setting); }

void apply_byte(const char *key, uint8_t *setting) {
    *setting = static_cast<uint8_t>(pref_get_int(SET_PREF_SECTION, key, *setting));
}

void apply_text(const char *key, char *setting, int size) {
    std::string buf(static_cast<size_t>(size), '\0');
    if (pref_get(pref_current, SET_PREF_SECTION, key, nullptr, buf.data(), size))
        std::snprintf(setting, static_cast<size_t>(size), "%s", buf.c_str());
}

// The recorded --more-- flag (0 on, 1 off) becomes the paging in force.
void apply_more() {
    int more = pref_get_int(SET_PREF_SECTION, "more", -1);
    if (more != -1) {
        more_flag = more;
        more_set_off(more == 1 ? 1 : 0);
    }
}

}  // namespace

void pref_apply_early() {
    if (!pref_current) return;
    apply_int("adosize", &adosize);
    apply_int("tolvacache", &tolvacache);
    apply_byte("tolvafavor", &tolvafavor);
    apply_byte("tolvastrict", &tolvastrict);
    apply_byte("tolvatvofirst", &tolvatvofirst);
    apply_byte("checksum", &checksum_setting);
    apply_byte("dp", &dp_comma);
    apply_int("logtype", &logtype);
    apply_int("maxiter", &maxiter);
    apply_more();
    apply_byte("netdebug", &netdebug);
    apply_byte("mapsymbols", &mapsymbols);
    apply_int("printcolor", &printcolor);
    apply_byte("rmsg", &rmsg);
    apply_int("searchdefault", &searchdefault);
    apply_byte("varabbrev", &varabbrev);
    apply_byte("emptycells", &emptycells);
    apply_text("showbaselevels", showbaselevels, FV_DISPLAY_SIZE);
    apply_text("showemptycells", showemptycells, FV_DISPLAY_SIZE);
    apply_text("showomitted", showomitted, FV_DISPLAY_SIZE);
    apply_text("lstretch", lstretch, FV_DISPLAY_SIZE);
    apply_int("fvwrap", &fvwrap);
    apply_byte("fvwrapon", &fvwrapon);
    apply_byte("fvlabel", &fvlabel);
    apply_text("cformat", cformat, NUMBER_FORMAT_MAX + 1);
    apply_text("pformat", pformat, NUMBER_FORMAT_MAX + 1);
    apply_text("sformat", sformat, NUMBER_FORMAT_MAX + 1);
    apply_int("timeout1", &timeout1);
    apply_int("timeout2", &timeout2);
    apply_byte("traceindent", &traceindent);
    apply_byte("traceexpand", &traceexpand);
    apply_byte("tracenumber", &tracenumber);
    apply_byte("tracesep", &tracesep);
    int type = pref_get_int(SET_PREF_SECTION, "type", -1);
    if (type != -1) default_storage_type = (type == ST_DOUBLE || type == ST_FLOAT) ? static_cast<uint16_t>(type) : ST_FLOAT;
    apply_int("odbcmgr", &odbcmgr);
    apply_int("odbcdriver", &odbcdriver);
    apply_int("importcase", &importcase);
    apply_text("scheme", scheme_name, SCHEME_NAME_MAX + 1);
    apply_byte("usecharalignment", &usecharalignment);
}

void pref_apply_locale_functions() {
    char name[LOCALE_UI_MAX + 1] = "";
    pref_get(pref_current, "icu", "locale_functions", "", name, sizeof name);
    locale_functions_set(name);
    // The Unicode library's default locale is handed over here once the
    // Unicode services exist; until then an empty setting stays empty.
}

void pref_apply_late() {
    char text[SCHEME_NAME_MAX + 1];
    double lv;
    pref_get(pref_current, SET_PREF_SECTION, "cilevel", "95", text, sizeof text);
    if (level_parse(&lv, text, false) == 0) {
        level_in_force = level_default = lv;
        macro_set("S_level", text);
    }
    pref_get(pref_current, SET_PREF_SECTION, "credlevel", "95", text, sizeof text);
    if (clevel_parse(&lv, text, false) == 0) clevel_in_force = clevel_default = lv;
    if (!dsa_current) return;
    int nice = pref_get_int(SET_PREF_SECTION, "niceness", -1);
    if (nice != -1) dsa_set_niceness(dsa_current, nice);
    unsigned seg = pref_get_uint(SET_PREF_SECTION, "segmentsize", 0);
    if (seg != 0 && dsa_set_segmentsize(dsa_current, seg) == 913) return;
    unsigned maxm = pref_get_uint(SET_PREF_SECTION, "max_memory", 1);
    if (maxm != 1) dsa_set_max_memory(dsa_current, maxm);
    unsigned minm = pref_get_uint(SET_PREF_SECTION, "min_memory", 1);
    if (minm != 1) dsa_set_min_memory(dsa_current, minm);
}

void set_graph_defaults_reset() {
    std::snprintf(scheme_name, sizeof scheme_name, "%s", "s2color");
    pref_set(pref_current, SET_PREF_SECTION, "scheme", scheme_name);
    printcolor = 0;
    pref_set_int(SET_PREF_SECTION, "printcolor", 0);
}

// ---- start-up and exit wiring ----------------------------------------------
// The store opens before any setting is read and is written back at exit.
// Recorded settings are applied after the start-up code has put its own
// defaults in place (the results stream, the decimal point), the function
// locale once the Unicode data is known, and the late ones only when no
// first command was given.

void settings_startup_stage(int stage) {
    switch (stage) {
    case 1: pref_file_open(); break;
    case 4: pref_apply_early(); break;
    case 15: pref_apply_locale_functions(); break;
    case 19:
        // Start-up restores the paging it found before its own output, over
        // the recorded flag applied with the early settings.
        apply_more();
        pref_apply_late();
        break;
    default: break;
    }
}

void settings_exit_step(int step) {
    if (step != EXIT_FRONT_END) return;
    pref_flush_current(0);
    pref_close_current();
    pref_scratch_cleanup();
}
