// set handlers for the network proxy, the time-outs and the Java start-up
// settings. The proxy password is never written anywhere by these handlers.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/prefs_store.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"

namespace {

constexpr char PATH_DELIMS[] = " \"'`;,<>()=[]{}|";
constexpr int JAVA_HEAPMAX_DEFAULT = 128;
constexpr int JAVA_HEAPMAX_MIN = 32;
constexpr int JAVA_HEAPINIT_MIN = 16;
constexpr size_t SECRET_MASK_LEN = 8;
// Room a masked copy needs beyond the line: the mask may be longer than the
// password it hides.
constexpr size_t SECRET_MASK_ROOM = 16;

void note_restart(const char *fmt_name, bool reset) {
    std::string t = std::string("({cmd:") + fmt_name +
                    (reset ? "} preference reset to default; restart required to take effect)"
                           : "} preference recorded; restart required to take effect)");
    out_class = OUT_TEXT;
    out_tagl(t.c_str());
    out_newline();
}

int read_path(std::string *out) {
    std::string t = tok_get(&cmd_tok, PATH_DELIMS);
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
    if (t.size() > static_cast<size_t>(PATH_SETTING_MAX)) return error(198);
    *out = t;
    return 0;
}

// The largest heap the virtual machine may start with.
int java_heap_max_effective() {
    int init = pref_get_int("java", "java_heapinit_32", JAVA_HEAPINIT_MIN);
    if (init < JAVA_HEAPINIT_MIN) init = JAVA_HEAPINIT_MIN;
    int max = pref_get_int("java", "java_heapmax_32", JAVA_HEAPMAX_DEFAULT);
    int m = init > max ? init : max;
    return m > JAVA_HEAPMAX_MIN ? m : JAVA_HEAPMAX_MIN;
}

}  // namespace

int set_proxy_switch(const char *name, uint8_t *flag) {
    uint8_t v;
    int rc = set_read_onoff(&v);
    if (rc != 0) return rc;
    rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    *flag = v;
    set_note_recorded(name);
    return 0;
}

int set_proxy_text(const char *name) {
    std::string t;
    int rc = read_path(&t);
    if (rc != 0) return rc;
    rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    if (std::strcmp(name, "httpproxyhost") == 0) httpproxyhost = t;
    else if (std::strcmp(name, "httpproxyuser") == 0) httpproxyuser = t;
    else if (std::strcmp(name, "httpproxypw") == 0) httpproxypw = t;
    else return 9000;
    set_note_recorded(name);
    return 0;
}

int set_proxy_port() {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return err_found_where_expected("", 0, "number", 0);
    int v;
    if (text_to_int(t, &v) != 0) return err_found_where_expected(t, 0, "number", 0);
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    rc = check_range_int("httpproxyport", v, 1, 32000);
    if (rc != 0) return rc;
    httpproxyport = v;
    set_note_recorded("httpproxyport");
    return 0;
}

int set_timeout(const char *name, int *setting) {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return err_found_where_expected("", 0, "number", 0);
    int32_t v;
    if (text_to_long(t, &v) != 0) return err_found_where_expected(t, 0, "number", 0);
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    rc = check_range_int(name, v, 1, 32000);
    if (rc != 0) return rc;
    *setting = v;
    if (perm) {
        pref_set_int(SET_PREF_SECTION, name, v);
        set_note_recorded(name);
    }
    return 0;
}

int set_java_heapmax() {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    int v = JAVA_HEAPMAX_DEFAULT;
    bool reset = t[0] == '\0';
    if (!reset) {
        if (text_to_int(t, &v) != 0) return err_found_where_expected(t, 0, "number", 0);
        if (v < JAVA_HEAPMAX_MIN) {
            char m[96];
            std::snprintf(m, sizeof m, "%s must be greater than %d", "java_heapmax", JAVA_HEAPMAX_MIN);
            out_error(m);
            out_newline();
            return 198;
        }
    }
    pref_set_int("java", "java_heapmax_32", v);
    note_restart("java_heapmax", reset);
    return 0;
}

int set_java_heapinit() {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return err_found_where_expected("", 0, "number", 0);
    int v;
    if (text_to_int(t, &v) != 0) return err_found_where_expected(t, 0, "number", 0);
    if (v != 0 && v > java_heap_max_effective()) {
        out_error("java_heapinit must be less than java_heapmax");
        out_newline();
        return 198;
    }
    pref_set_int("java", "java_heapinit_32", v);
    set_note_recorded("java_heapinit");
    return 0;
}

int set_java_vmpath() {
    std::string path;
    int rc = read_path(&path);
    if (rc != 0) return rc;
    if (path.empty()) {
        pref_set(pref_current, "java", "java_vmpath_32", "");
        return 0;
    }
    rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    if (!file_exists(path.c_str())) {
        out_class = OUT_ERROR;
        out_newline();
        out_text((path + " is not a valid path.").c_str());
        out_newline();
        return 601;
    }
    pref_set(pref_current, "java", "java_vmpath_32", path.c_str());
    set_note_recorded("java_vmpath");
    return 0;
}

// ---- the password in echoed command lines ------------------------------------

std::string set_line_masked(const char *line) {
    std::string text(line ? line : "");
    text.append(SECRET_MASK_ROOM, '\0');
    set_line_mask_secret(text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool set_line_mask_secret(char *line, size_t size) {
    if (!line || size == 0) return false;
    char *p = line;
    while (*p == ' ' || *p == '\t' || *p == '.') {
        if (*p == '.' && p[1] != ' ') break;
        p++;
    }
    // "set" may be abbreviated to "se"; the option must be typed whole.
    char *word = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    size_t wl = static_cast<size_t>(p - word);
    if (!((wl == 2 && std::strncmp(word, "se", 2) == 0) || (wl == 3 && std::strncmp(word, "set", 3) == 0)))
        return false;
    while (*p == ' ' || *p == '\t') p++;
    if (std::strncmp(p, "httpproxypw", 11) != 0 || (p[11] != ' ' && p[11] != '\t' && p[11] != '"')) return false;
    p += 11;
    while (*p == ' ' || *p == '\t') p++;
    char *value = p;
    while (*p && !std::strchr(PATH_DELIMS + 1, *p) && *p != ' ' && *p != '\t') p++;
    if (*value == '"') {
        value++;
        p = value;
        while (*p && *p != '"') p++;
    }
    if (p == value) return false;
    // A fixed mask, so that not even the length shows.
    const size_t tail = std::strlen(p) + 1;
    const size_t head = static_cast<size_t>(value - line);
    if (head + SECRET_MASK_LEN + tail > size) {
        // No room for the fixed mask: hide the value over its own bytes.
        std::memset(value, '*', static_cast<size_t>(p - value));
        return true;
    }
    std::memmove(value + SECRET_MASK_LEN, p, tail);
    std::memset(value, '*', SECRET_MASK_LEN);
    return true;
}
