// The `: set` and `: log` extended macro functions: settings back as text.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/log_cmd.h"
#include "engine/output/number_format.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

namespace {

// The result buffer of the macro expander holds line_max bytes.
void put(char *result, const std::string &text) {
    std::snprintf(result, static_cast<size_t>(line_max > 0 ? line_max : 1), "%s", text.c_str());
}

std::string num(int v) { return std::to_string(v); }
std::string onoff(int v) { return v ? "on" : "off"; }

int removed_log_function() {
    out_class = OUT_ERROR;
    const char *lines[] = {"{p}The :log extended macro function works under version",
                           "control but has been removed from Kelvo 7.  Modern",
                           "programs obtain information about the current log using",
                           "the returned values from the",
                           "{help log} and {help cmdlog} commands.",
                           "{p_end}"};
    for (const char *l : lines) {
        out_tagl(l);
        out_newline();
    }
    return 198;
}

// The generators' state texts, as c() gives them.
std::string state_text(const std::string &name) {
    char buf[CVALUE_BUF_SIZE];
    return cvalue_text(name.c_str(), buf, sizeof buf);
}

// linesize or pagesize after the old display/log names.
int old_size(Tokenizer *t, char *result) {
    std::string w = tok_get(t, tok_delims);
    if (tok_get(t, tok_delims)[0] != '\0') return error(198);
    if (w == "linesize") put(result, num(linesize));
    else if (w == "pagesize") put(result, num(pagesize));
    else return error(198);
    return 0;
}

}  // namespace

int macro_fn_set(Tokenizer *t, char *result) {
    std::string name = tok_get(t, tok_delims);
    if (name.empty()) return error(198);
    if (name == "display") {
        if (version_in_force >= 700) return error(198);
        return old_size(t, result);
    }
    if (name == "log") {
        if (version_in_force >= 700) return removed_log_function();
        return old_size(t, result);
    }
    if (name == "rng" || name == "rng_current") {
        if (name == "rng") {
            const char *n = rng_setting == RNG_DEFAULT  ? "default"
                             : rng_setting == RNG_KISS32 ? "kiss32"
                             : rng_setting == RNG_MT64   ? "mt64"
                                                         : "unknown";
            put(result, n);
        } else {
            const char *n = "unknown";
            if (rng_setting == RNG_KISS32 || (rng_setting == RNG_DEFAULT && userversion < 1400)) n = "kiss32";
            else if (rng_setting == RNG_MT64 || rng_setting == RNG_DEFAULT) n = "mt64";
            put(result, n);
        }
        return 0;
    }
    std::string value;
    char lv[LEVEL_TEXT_SIZE];
    if (name == "adosize") value = num(adosize);
    else if (name == "beep") value = onoff(beep_setting);
    else if (name == "graphics") value = onoff(graphics);
    else if (name == "graphexttext") value = onoff(graphexttext);
    else if (name == "matsize") value = num(MATSIZE_DEFAULT);
    else if (name == "tolvacache") value = num(tolvacache);
    else if (name == "maxiter") value = num(maxiter);
    else if (name == "more") value = num(more_flag == 1 ? 1 : 0);
    else if (name == "profiling") value = onoff(profiling);
    else if (name == "rmsg") value = onoff(rmsg);
    else if (name == "textsize") value = num(textsize_setting);
    else if (name == "trace") value = onoff(trace);
    else if (name == "virtual") value = "off";
    else if (name == "linesize") value = num(linesize);
    else if (name == "pagesize") value = num(pagesize);
    else if (name == "level") value = level_text(lv, level_in_force);
    else if (name == "clevel") value = level_text(lv, clevel_in_force);
    else if (name == "type") value = vartype_name(default_storage_type);
    else if (name == "logtype") value = logtype == LOGTYPE_TEXT ? "text" : "tagl";
    else if (name == "dp") value = dp_comma ? "comma" : "period";
    else if (name == "tolvafavor") value = tolvafavor ? "speed" : "space";
    else if (name == "seed" || name == "rngstate" || name == "seed_kiss32" ||
             name == "rngstate_kiss32" || name == "seed_mt64" || name == "rngstate_mt64")
        value = state_text(name);
    else return error(198);
    if (tok_get(t, tok_delims)[0] != '\0') return error(198);
    put(result, value);
    return 0;
}

int macro_fn_log(Tokenizer *t, char *result) {
    if (version_in_force >= 700) return removed_log_function();
    std::string w = tok_get(t, tok_delims);
    if (w.empty()) {
        put(result, log_unnamed.fd > 0 ? log_unnamed.path : "");
        return 0;
    }
    if (w == "on") {
        if (tok_get(t, tok_delims)[0] != '\0') return error(198);
        put(result, onoff(log_unnamed.fd > 0 && log_unnamed.on));
        return 0;
    }
    return error(198);
}
