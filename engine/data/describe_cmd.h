// _describe: the dataset in memory (size, variables with type, format,
// value label and variable label, sort order, changed flag) as tagl text,
// posted as r() results. describe is an ado-file over it.
#pragma once

int describe_cmd(int mode);
// Display modes of the variable lines: 0 names, 1 numbers, 2 full names.
int describe_var_header(int mode);
int describe_var_line(int mode, int number, const char *name, const char *type,
                      const char *format, const char *vlabel, const char *varlabel,
                      bool has_notes);
int describe_count_line(const char *label, int n, const char *text);
int describe_size_strl_line(const char *label, double n);
// Appends name to a blank-separated list; *pos becomes -1 once the list
// would reach the macro length limit, and nothing more is added.
void namelist_append(char *buffer, int *pos, const char *name, int size);
