// Help files: finding the file for a topic along the ado path and typing it
// into the Results window.
//
//   chelp topic | man topic    type the help for topic
//   _findhlpalias topic        r(name) = the topic's alias
//   haver                      not supported
//
// A topic is normalized (":" and blank runs become "_", lower case, only
// letters, digits and "_" kept; "name()" names a function, f_name), looked up
// in the alias file of its first letter (<c>help_alias.maint), then found as
// topic.kvhlp or topic.hlp along the ado path; a file beginning ".h other"
// sends the lookup on to that topic (three times at most). "INCLUDE help
// file" lines type another file in their place.
//
// Needs: the tokenizer, the ado-path lookups of engine/data, the output
// primitives, r() results, the settings (loghelp, batch mode).
#pragma once

// Longest normalized topic, in characters.
constexpr int HELP_TOPIC_MAX = 386;
// Redirections followed before a topic counts as not found.
constexpr int HELP_REDIRECT_MAX = 3;
// Alias-file lines are cut at this many bytes.
constexpr int HELP_ALIAS_LINE_MAX = 254;
// Help lines are cut at this many columns; tabs stop every 8.
constexpr int HELP_LINE_COLS = 246;
// INCLUDE lines nest this deep; deeper ones are shown as text.
constexpr int HELP_INCLUDE_DEPTH = 10;

// Dispatcher handlers.
int chelp_cmd(int mode);
int findhlpalias_cmd(int mode);
int haver_cmd(int mode);

// Types (or with check_only only looks for) the help for text. check_only:
// 0 found, 198 not; otherwise 0, 1 after Break, or a file's code.
int help_show(const char *text, bool check_only);
// The alias of key in an alias file; normalize: key and alias are topics.
// true when found (alias in *out).
bool help_alias_lookup(const char *path, const char *key, char *out, int size,
                       bool normalize);
// 0 with the alias of a tagl directive name in out, 1 when it has none.
int tagl_alias(const char *name, char *out, int size);
// The topic text normalized into out; false when it is too long.
bool help_topic_normalize(const char *topic, char *out, int size);
