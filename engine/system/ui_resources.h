// UI-language resources: texts named by a key, looked up per message domain
// ("ui_core", "ui_ex", "menu", "dlg") in .resource files found along the ado
// path, and ICU MessageFormat messages built from them.
//
// A domain's files are domain_language_country, domain_language and domain
// (".resource"); the most specific file wins key by key. A key that no file
// defines is its own text, so everything works without resource files. A
// domain enters the cache only when one of its files exists; set locale_ui
// and discard drop the cache. Texts longer than a buffer are cut at size - 1
// bytes. Nothing here prints.
//
// Needs: ICU (locales, MessageFormat), the ado-path lookups of engine/data,
// the preferences store (the recorded UI locale).
#pragma once
#include <cstdarg>
#include <cstddef>

constexpr int UI_LOCALE_MAX = 79;        // bytes of a locale, language or country
constexpr int UI_TEXT_CORE_SIZE = 256;   // "ui_core" and "menu" slot buffers
constexpr int UI_TEXT_EX_SIZE = 1024;    // "ui_ex" slot buffers
constexpr int UI_MSG_PART_MAX = 5291;    // a pattern or one argument
constexpr int UI_MSG_ARGS_MAX = 10583;   // the formatted arguments together
constexpr int UI_MSG_STATIC_SIZE = 10584;

// Answers whether the file named in name exists; when it does, leaves its
// full path in name (a buffer of PATH_SERVICE_BUF bytes).
using UiFileExists = bool (*)(char *name);
// The ado-path search (each directory, then its resource subdirectory).
bool ui_file_on_adopath(char *name);

char *load_ui_resources(const char *domain, const char *key, char *out, int size,
                        UiFileExists exists);
char *ui_text(const char *domain, const char *key, char *out, int size, UiFileExists exists);
char *ui_text_ex(int slot, const char *key);
char *ui_text_core(int slot, const char *key);
// "&&" becomes "&" and "&" before another character "_" when
// ui_menu_mnemonics is set (not in the console program).
char *ui_text_menu(int slot, const char *key);

// fmt: printf conversions separated by blanks, one per message argument.
char *ui_msg_ex(int slot, const char *key, const char *fmt, ...);
char *ui_msg(char *out, int size, const char *domain, const char *key, const char *fmt, ...);
char *ui_vmsg(char *out, int size, const char *domain, const char *key, const char *fmt,
              va_list ap);

// pattern is an ICU MessageFormat pattern whose places {0}, {1} ... take
// args in order (numbers in the UI locale's style): 0, or 1 when the pattern
// cannot be formatted. out receives at most outlen - 1 bytes.
int ui_message_format(const char *pattern, char **args, int nargs, char *out, int outlen);

// The language tags resource files exist for ("default" always).
int ui_resources_locate();
void ui_resource_register(const char *path);
int ui_languages_count();
void ui_languages_rewind();
char *ui_languages_next(char *out, int size);

const char *ui_locale_string();
const char *ui_language();
const char *ui_country();
void ui_locale_set(const char *locale);
void ui_cache_drop(const char *domain);

// Whether ui_text_menu converts "&" mnemonics (off in the console program).
extern bool ui_menu_mnemonics;
