#include "engine/system/pref_cmd.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/system/prefs_store.h"

namespace {

PrefFile *slots[PREF_CMD_SLOTS];

// Section and key must be shorter than this; values shorter than the next.
constexpr size_t PREF_CMD_NAME_LIMIT = 129;
constexpr size_t PREF_CMD_VALUE_LIMIT = PREF_VALUE_MAX + 1;

// Delimiters of the open subcommand's two words: paths keep their slashes,
// dots and tildes.
constexpr char OPEN_DELIMS[] = " \"'`;,<>()=[]{}|";

void print(const char *text) { out_text(text); }

void printf_msg(const char *fmt, long long v) {
    std::snprintf(msgbuf, MSGBUF_SIZE, fmt, v);
    out_msgbuf();
}

bool at_end() { return *tok_peek_nonblank(&cmd_tok) == '\0'; }

// A word of the standard set, leading double quote dropped.
std::string next_text() {
    std::string t = tok_get(&cmd_tok, tok_delims);
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
    return t;
}

// The handle word: an integer 0 to PREF_CMD_SLOTS - 1.
int read_handle(int *n) {
    const char *w = tok_get(&cmd_tok, tok_delims_nopm);
    int v = 0;
    if (*w == '\0' || text_to_int_strict(w, &v) != 0 || v < 0 || v >= PREF_CMD_SLOTS)
        return error(198);
    *n = v;
    return 0;
}

int sub_open() {
    std::string dir = tok_get(&cmd_tok, OPEN_DELIMS);
    std::string file = tok_get(&cmd_tok, OPEN_DELIMS);
    if (dir.empty() || file.empty() || !at_end()) return error(198);
    int slot = -1;
    for (int i = 0; i < PREF_CMD_SLOTS && slot < 0; i++)
        if (!slots[i]) slot = i;
    if (slot < 0) {
        out_error("too many stored values\n");
        return 198;
    }
    PrefFile *store = nullptr;
    if (dir.size() <= static_cast<size_t>(PREF_BASEDIR_MAX) &&
        file.size() <= static_cast<size_t>(PREF_BASEFILE_MAX))
        store = pref_open_at(dir.c_str(), file.c_str());
    slots[slot] = store;
    std::string head = "prefopen(" + dir + ", " + file + ") = ";
    print(head.c_str());
    std::snprintf(msgbuf, MSGBUF_SIZE, "%llx\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(store)));
    out_msgbuf();
    printf_msg("(refer to as %lld)\n", slot);
    return 0;
}

int sub_close() {
    int n = 0;
    if (int rc = read_handle(&n)) return rc;
    if (!at_end()) return error(198);
    PrefFile *store = slots[n];
    if (!store) return 0;
    for (PrefFile *&s : slots)
        if (s == store) s = nullptr;
    pref_close(store);
    return 0;
}

int sub_dump() {
    int n = 0;
    if (int rc = read_handle(&n)) return rc;
    if (!at_end()) return error(198);
    const PrefFile *s = slots[n];
    if (!s) return 0;
    print("File:\n");
    std::string line = std::string("   basedir:  |") + s->basedir + "|\n";
    print(line.c_str());
    line = std::string("  basefile:  |") + s->basefile + "|\n";
    print(line.c_str());
    printf_msg("fileexists:  %lld\n", s->fileexists);
    printf_msg("   updated:  %lld\n", s->updated);
    printf_msg("   tmpfino:  %lld\n", s->tmpfino);
    printf_msg("     tmpfd:  %lld\n", s->tmpfd);
    printf_msg("  t exists:  %lld\n", s->texists);
    print("Cache:\n");
    printf_msg("         n:  %lld\n", s->cache.n);
    printf_msg("      cpos:  %lld\n", s->cache.cpos);
    return 0;
}

int sub_write() {
    int n = 0;
    if (int rc = read_handle(&n)) return rc;
    if (!at_end()) return error(198);
    if (!slots[n] || pref_flush(slots[n]) != 0) print("failed\n");
    return 0;
}

int sub_cache() {
    int n = 0;
    if (int rc = read_handle(&n)) return rc;
    if (!at_end()) return error(198);
    const PrefFile *s = slots[n];
    if (!s) return 0;
    const PrefCache &c = s->cache;
    std::snprintf(msgbuf, MSGBUF_SIZE, "n=%d  cpos=%d\n", c.n, c.cpos);
    out_msgbuf();
    for (int i = 0; i < c.n && i < PREF_CACHE_ENTRIES; i++) {
        int k = c.order[i];
        if (k < 0 || k >= PREF_CACHE_ENTRIES) continue;
        const PrefSlot &e = c.slots[k];
        auto at = [&](int32_t off) {
            return (off >= 0 && off < PREF_CACHE_POOL) ? c.pool + off : "";
        };
        std::snprintf(msgbuf, MSGBUF_SIZE, "%d. %d ", i, k);
        out_msgbuf();
        std::string t = std::string("|") + at(e.section) + "| |" + at(e.key) + "| |" +
                        at(e.value) + "|\n";
        if (int rc = out_text(t.c_str())) return rc;
    }
    return out_break;
}

int sub_save() {
    int n = 0;
    if (int rc = read_handle(&n)) return rc;
    std::string section = next_text(), key = next_text(), value = next_text();
    if (section.size() >= PREF_CMD_NAME_LIMIT || key.size() >= PREF_CMD_NAME_LIMIT ||
        value.size() >= PREF_CMD_VALUE_LIMIT || !at_end())
        return error(198);
    if (!slots[n] || pref_set(slots[n], section.c_str(), key.c_str(), value.c_str()) != 0)
        print("failed\n");
    return 0;
}

int sub_get() {
    int n = 0;
    if (int rc = read_handle(&n)) return rc;
    std::string section = next_text(), key = next_text();
    if (section.empty() || key.empty() || !at_end()) return error(198);
    rresult_clear();
    std::string value;
    if (slots[n]) {
        std::string buf(PREF_CMD_VALUE_LIMIT, '\0');
        pref_get(slots[n], section.c_str(), key.c_str(), "", buf.data(),
                 static_cast<int>(buf.size()));
        value = buf.c_str();
    }
    std::string line = "|" + value + "|\n";
    print(line.c_str());
    if (!value.empty()) rresult_set_macro("s", value.c_str(), static_cast<int>(value.size()));
    return 0;
}

int sub_scramble(bool encrypt) {
    std::string text = next_text();
    if (!at_end() || (!encrypt && text.empty())) return error(198);
    char out[PREF_SCRAMBLE_OUT_SIZE];
    int failed = encrypt ? pref_encrypt(out, text.c_str()) : pref_decrypt(out, text.c_str());
    if (failed) {
        print("FAILURE\n");
        return 4039;
    }
    std::string line = std::string("|") + out + "|\n";
    if (encrypt) line += std::string(out) + "\n";
    print(line.c_str());
    return 0;
}

// The keystream: a 32-bit xorshift generator seeded by the salt.
uint8_t key_next(uint32_t *state) {
    uint32_t x = *state ? *state : 0x9e3779b9u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return static_cast<uint8_t>(x >> 24);
}

uint8_t check_byte(const uint8_t *bytes, size_t n) {
    uint8_t c = 0x5a;
    for (size_t i = 0; i < n; i++) c = static_cast<uint8_t>((c << 1 | c >> 7) ^ bytes[i]);
    return c;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int pref_encrypt(char *out, const char *text) {
    out[0] = '\0';
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(PREF_SCRAMBLE_TEXT_MAX)) return 1;
    static std::random_device device;
    uint32_t salt = device();
    uint8_t bytes[PREF_SCRAMBLE_HEADER + PREF_SCRAMBLE_TEXT_MAX];
    for (int i = 0; i < 4; i++) bytes[i] = static_cast<uint8_t>(salt >> (8 * i));
    bytes[4] = static_cast<uint8_t>(n);
    bytes[5] = check_byte(reinterpret_cast<const uint8_t *>(text), n);
    uint32_t state = salt;
    for (size_t i = 0; i < n; i++)
        bytes[PREF_SCRAMBLE_HEADER + i] = static_cast<uint8_t>(text[i]) ^ key_next(&state);
    static const char digits[] = "0123456789abcdef";
    size_t total = n + PREF_SCRAMBLE_HEADER;
    for (size_t i = 0; i < total; i++) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * total] = '\0';
    return 0;
}

int pref_decrypt(char *out, const char *hex) {
    out[0] = '\0';
    size_t len = std::strlen(hex);
    if (len >= static_cast<size_t>(PREF_SCRAMBLE_HEX_LIMIT) || len % 2 != 0) return 1;
    uint8_t bytes[PREF_SCRAMBLE_HEX_LIMIT / 2 + 1];
    size_t total = len / 2;
    for (size_t i = 0; i < total; i++) {
        int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return 1;
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    if (total < static_cast<size_t>(PREF_SCRAMBLE_MIN_BYTES) ||
        total < static_cast<size_t>(PREF_SCRAMBLE_HEADER) ||
        bytes[4] != total - PREF_SCRAMBLE_HEADER)
        return 1;
    uint32_t state = 0;
    for (int i = 0; i < 4; i++) state |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    size_t n = bytes[4];
    char plain[PREF_SCRAMBLE_TEXT_MAX + 1];
    for (size_t i = 0; i < n; i++)
        plain[i] = static_cast<char>(bytes[PREF_SCRAMBLE_HEADER + i] ^ key_next(&state));
    plain[n] = '\0';
    if (check_byte(reinterpret_cast<const uint8_t *>(plain), n) != bytes[5]) return 1;
    std::memcpy(out, plain, n + 1);
    return 0;
}

int pref_cmd(int) {
    std::string sub = tok_get(&cmd_tok, tok_delims);
    if (sub == "open") return sub_open();
    if (sub == "close") return sub_close();
    if (sub == "dump") return sub_dump();
    if (sub == "write") return sub_write();
    if (sub == "cache") return sub_cache();
    if (sub == "save") return sub_save();
    if (sub == "get") return sub_get();
    if (sub == "encrypt") return sub_scramble(true);
    if (sub == "decrypt") return sub_scramble(false);
    return error(198);
}
