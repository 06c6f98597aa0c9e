// tagl help-file and syntax-diagram directives.
//
// Two-column tables (p2col, synopt, p2coldent and their settings), the rules
// and headings of such tables (p2line, synopthdr, syntab, dlgtab), option and
// command names (cmdab, opt, opth), manual references (manhelp, manlink),
// the placeholders of syntax diagrams (varlist, ifin, ...) and the lookups
// findalias and ccl. Most of them generate tagl and render it; a malformed
// use is not recognised and shows literally. The two-column settings live in
// the stream and change only by a fully valid p2colset, p2colreset or
// synoptset.
//
// Needs: the layout engine, the positioning and character directives,
// tagl_alias (engine/syntax/help_lookup.h), cvalue_text.
#pragma once

struct TaglCursor;

int tagl_dir_p2col(TaglCursor *c);
int tagl_dir_p2coldent(TaglCursor *c);
int tagl_dir_p2colset(TaglCursor *c);
int tagl_dir_p2colreset(TaglCursor *c);
int tagl_dir_synoptset(TaglCursor *c);
int tagl_dir_p2line(TaglCursor *c);
int tagl_dir_p2linedent(TaglCursor *c);
int tagl_dir_synopthdr(TaglCursor *c);
int tagl_dir_syntab(TaglCursor *c);
int tagl_dir_dlgtab(TaglCursor *c);
int tagl_dir_cmdab(TaglCursor *c);
int tagl_dir_opt(TaglCursor *c);
int tagl_dir_manhelp(TaglCursor *c);
int tagl_dir_manlink(TaglCursor *c);
int tagl_dir_placeholder(TaglCursor *c);
int tagl_dir_findalias(TaglCursor *c);
int tagl_dir_ccl(TaglCursor *c);
