/* The plug-in interface: the table of host services a plug-in receives and
 * the entry points it exports. Plain C, so that a plug-in can be written in
 * C or C++.
 *
 * A plug-in exports `pginit`, called once when it is defined with the
 * address of the host table (which stays valid and is refilled before each
 * call), and answering its interface version: the major version in the low
 * 16 bits, the minor in the high 16 bits. Majors 1 to 3 are accepted. It
 * exports `kelvo_entry` (run when its name is typed as a command) and/or
 * `kelvo_call` (run by `plugin call` with the words after the comma); their
 * result is the command's return code.
 *
 * Every slot is a pointer-sized word: function pointers and data addresses
 * do not fit the 32-bit words of older interfaces. Variables and
 * observations are numbered from 1; a "pvar" is a position in the variable
 * list of the `plugin call` being run (without a list, the dataset's own
 * numbering).
 */
#ifndef KELVO_PLUGIN_H
#define KELVO_PLUGIN_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KELVO_PLUGIN_SLOTS 59
#define KELVO_PLUGIN_MAJOR_MAX 3
#define KELVO_PLUGIN_VERSION(major, minor) \
    ((int32_t)(((uint32_t)(minor) << 16) | ((uint32_t)(major) & 0xffffu)))

typedef struct KelvoMatrixInfo {
    int32_t kind; /* 0 dense, 1 symmetric, -1 other */
    int32_t nonzero;
    int32_t rows;
    int32_t cols;
} KelvoMatrixInfo;

typedef struct KelvoPluginHost {
    int (*display)(const char *tagl);                                    /* 0 */
    int (*display_text)(const char *text);                               /* 1 */
    int (*flush)(void);                                                  /* 2 */
    int (*set_class)(int cls);                                           /* 3 */
    int (*read_line)(char *dst, const char *prompt);                     /* 4 */
    int (*poll)(void);                                                   /* 5 */
    int (*drain)(void);                                                  /* 6 */
    char *(*format)(char *dst, const char *fmt, double x);               /* 7 */
    char *(*format_labeled)(char *dst, const char *fmt, double x, const char *label); /* 8 */
    char *(*next_word)(char *dst, int set);                              /* 9 */
    int (*macro_set)(const char *name, const char *value);               /* 10 */
    int (*macro_get)(const char *name, char *dst, int len);              /* 11 */
    int (*scalar_get)(const char *name, double *x);                      /* 12 */
    int (*scalar_set_from)(const char *name, double *x);                 /* 13 */
    int (*matrix_store)(const char *name, int symmetric, double *array, int ld, int r0,
                        int r1, int c0, int c1);                         /* 14 */
    int (*matrix_copy)(const char *name, double *array, int n);          /* 15 */
    int (*matrix_info)(const char *name, KelvoMatrixInfo *out);          /* 16 */
    int (*matrix_el0)(const char *name, int row, int col, double *x);    /* 17 */
    int64_t matsize;                                                     /* 18 */
    double (*data_unchecked)(int var, int obs);                          /* 19 */
    double (*data)(int var, int obs);                                    /* 20 */
    int (*nobs)(void);                                                   /* 21 */
    int (*nvar)(void);                                                   /* 22 */
    double missval;                                                      /* 23 */
    double missval2;                                                     /* 24 */
    int (*is_missing)(double x);                                         /* 25 */
    int (*var_index)(const char *name, int mode);                        /* 26 */
    int (*is_string)(int pvar);                                          /* 27 */
    void (*abbrev)(char *name, double n);                                /* 28 */
    int *break_flag;                                                     /* 29 */
    double (*round_to)(double x, double unit);                           /* 30 */
    double (*sqrt)(double x);                                            /* 31 */
    double (*pow)(double x, double y);                                   /* 32 */
    double (*log)(double x);                                             /* 33 */
    double (*exp)(double x);                                             /* 34 */
    double (*uniform)(void);                                             /* 35 */
    int (*store_unchecked)(int var, int obs, double x);                  /* 36 */
    int (*store)(int pvar, int obs, double x);                           /* 37 */
    int (*store_str)(int pvar, int obs, const char *s);                  /* 38 */
    int (*selected)(int obs);                                            /* 39 */
    int (*in_first)(void);                                               /* 40 */
    int (*in_last)(void);                                                /* 41 */
    int (*nvars_call)(void);                                             /* 42 */
    int (*display_error)(const char *text);                              /* 43 */
    int (*matrix_el)(const char *name, int row, int col, double *x);     /* 44 */
    int (*matrix_store_el)(const char *name, int row, int col, double x); /* 45 */
    int (*matrix_el_unchecked)(const char *name, int row, int col, double *x); /* 46 */
    int (*matrix_store_el_unchecked)(const char *name, int row, int col, double x); /* 47 */
    int (*data_get)(int pvar, int obs, double *x);                       /* 48 */
    int (*data_get_unchecked)(int pvar, int obs, double *x);             /* 49 */
    int (*matrix_cols)(const char *name);                                /* 50 */
    int (*matrix_rows)(const char *name);                                /* 51 */
    int (*scalar_set)(const char *name, double x);                       /* 52 */
    int (*str_get)(int pvar, int obs, char *dst);                        /* 53 */
    struct {
        int16_t major;
        int16_t minor;
    } version;                                                           /* 54 */
    int (*is_strl)(int pvar);                                            /* 55 */
    int (*is_binary)(int pvar, int obs);                                 /* 56 */
    int (*str_len)(int pvar, int obs);                                   /* 57 */
    int (*str_copy)(int pvar, int obs, char *dst, int len);              /* 58 */
} KelvoPluginHost;

#ifdef __cplusplus
}
#endif
#endif
