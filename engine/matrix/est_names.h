// Estimation results that also live as legacy global macros: e(N_clust)
// with S_E_cn, e(clustvar) with S_E_cvn, e(vcetype) with S_E_vce, and the
// reader of e(prefix). The estimation engine posts, replaces, reads and
// drops them only here so that both copies stay in step.
//
// Needs: the e() store, the macro store.
#pragma once

int eresult_set_N_clust(int n);
void eresult_set_clustvar(const char *text);
void eresult_set_vcetype(const char *text);
void eresult_replace_vcetype(const char *text);
void eresult_drop_N_clust();
void eresult_drop_clustvar();
// Readers; dst holds at least 256 bytes.
char *eresult_N_clust_text(char *dst);
char *eresult_clustvar_text(char *dst);
char *eresult_vcetype_text(char *dst);
char *eresult_prefix_text(char *dst);
