#include "engine/interp/command_table.h"
#include "engine/matrix/ms_element_cmds.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/ms_balance.h"
#include "engine/matrix/ms_sample_info.h"
#include "engine/matrix/ms_spec_parse.h"
#include "engine/matrix/post_fvinfo_cmd.h"
#include "engine/matrix/unab_cmd.h"

#include "engine/data/display_cmd.h"
#include "engine/data/compress_cmd.h"
#include "engine/data/count_cmd.h"
#include "console/console_commands.h"
#include "engine/data/confirm_cmd.h"
#include "engine/data/datatimer_cmd.h"
#include "engine/data/debug_cmd.h"
#include "engine/data/dsasys_cmd.h"
#include "engine/data/inspect_cmd.h"
#include "engine/data/clist_cmd.h"
#include "engine/data/dir_cmd.h"
#include "engine/data/discard_cmd.h"
#include "engine/data/move_order_cmd.h"
#include "engine/data/constraint_cmd.h"
#include "engine/data/checksum_cmd.h"
#include "engine/data/erase_cmd.h"
#include "engine/data/error_cmd.h"
#include "engine/data/decode_cmd.h"
#include "engine/data/describe_cmd.h"
#include "engine/data/drop_keep_cmd.h"
#include "engine/data/encode_cmd.h"
#include "engine/data/expand_cmd.h"
#include "engine/data/format_cmd.h"
#include "engine/data/label_cmd.h"
#include "engine/data/merge_engine.h"
#include "engine/data/merge_match.h"
#include "engine/data/pctile_cmd.h"
#include "engine/data/datasignature.h"
#include "engine/data/postfile_cmd.h"
#include "engine/data/fdasave_cmd.h"
#include "engine/data/fdause_cmd.h"
#include "engine/data/zip_archive.h"
#include "engine/data/filefilter_cmd.h"
#include "engine/data/export_delimited_cmd.h"
#include "engine/data/file_cmd.h"
#include "engine/data/xml_dataset.h"
#include "engine/data/hexdump_cmd.h"
#include "engine/data/spctest_cmd.h"
#include "engine/data/rename_cmd.h"
#include "engine/data/generate_cmd.h"
#include "engine/data/preserve_cmd.h"
#include "engine/data/replace_cmd.h"
#include "engine/data/save_cmd.h"
#include "engine/data/use_cmd.h"
#include "engine/data/sort_cmd.h"
#include "engine/expr/bcal_lookup.h"
#include "engine/expr/expr_query.h"
#include "engine/interp/builtin_cmds.h"
#include "engine/interp/by_prefix.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/fv_commands.h"
#include "engine/matrix/makecns_cmd.h"
#include "engine/matrix/fvrevar_cmd.h"
#include "engine/matrix/latent_names.h"
#include "engine/matrix/matrix_cmd.h"
#include "engine/matrix/return_cmds.h"
#include "engine/matrix/scalars.h"
#include "engine/matrix/stripe_computations.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/syntax/assert_cmd.h"
#include "engine/syntax/version_cmd.h"
#include "engine/interp/do_files.h"
#include "engine/interp/execute.h"
#include "engine/interp/prefix_cmds.h"
#include "engine/interp/timer_cmd.h"
#include "engine/interp/program_control.h"
#include "engine/interp/args_cmd.h"
#include "engine/interp/gettoken.h"
#include "engine/interp/macro_cmd.h"
#include "engine/interp/tempnames.h"
#include "engine/interp/shell_escape.h"
#include "engine/output/log_cmd.h"
#include "engine/output/sleep_cmd.h"
#include "engine/system/working_dir.h"
#include "engine/system/pref_cmd.h"
#include "engine/output/search_cmd.h"
#include "engine/system/s57_cmd.h"
#include "engine/output/translate_cmd.h"
#include "engine/system/memory_cmd.h"
#include "engine/ext/plugin.h"
#include "engine/stats/clogit.h"
#include "engine/stats/clogit_lf.h"
#include "engine/stats/mlogit.h"
#include "engine/stats/qreg.h"
#include "engine/syntax/block_cmd.h"
#include "engine/syntax/command_names.h"
#include "engine/syntax/help_lookup.h"
#include "engine/interp/byobs.h"
#include "engine/syntax/return_hold.h"
#include "engine/interp/est_hold.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/tsop.h"
#include "engine/syntax/parse_cmd.h"
#include "engine/syntax/parse_comma.h"
#include "engine/syntax/syntax_cmd.h"
#include "engine/syntax/tokenize_cmd.h"
#include "engine/system/bell_commands.h"
#include "engine/system/program_cmd.h"
#include "engine/system/creturn_list.h"
#include "engine/system/file_convert.h"
#include "engine/system/profiler.h"
#include "engine/system/query_cmd.h"
#include "engine/system/set_cmd.h"
#include "engine/data/input_cmd.h"
#include "engine/data/insheet_cmd.h"
#include "engine/data/odbc_manager.h"
#include "engine/data/snapshot_cmd.h"
#include "engine/data/infile_cmd.h"
#include "engine/data/infix_cmd.h"
#include "engine/data/text_write_cmd.h"
#include "engine/output/list_cmd.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/notes_cmd.h"
#include "engine/stats/correlate_cmd.h"
#include "engine/stats/cluster_cmds.h"
#include "engine/stats/cox_cmd.h"
#include "engine/stats/dynpanel_outdated.h"
#include "engine/stats/exact_msa_cmd.h"
#include "engine/stats/factor_analysis.h"
#include "engine/stats/factor_scores.h"
#include "engine/stats/factor_rotation.h"
#include "engine/stats/fft_cmd.h"
#include "engine/stats/gee_correlation.h"
#include "engine/stats/gee_iterate.h"
#include "engine/stats/gllamm_kernels.h"
#include "engine/stats/gllamm_levels.h"
#include "engine/stats/huber_cmd.h"
#include "engine/stats/ml_bysum.h"
#include "engine/stats/ml_eval.h"
#include "engine/stats/ml_sums.h"
#include "engine/stats/robust_cmd.h"
#include "engine/stats/svy_cmd.h"
#include "engine/stats/kalman_filter.h"
#include "engine/stats/kdensity_kernel.h"
#include "engine/stats/ktau_kernel.h"
#include "engine/stats/logit_probit.h"
#include "engine/stats/censored_normal.h"
#include "engine/stats/lowess_smooth.h"
#include "engine/stats/mark_sample.h"
#include "engine/stats/cox_cmd.h"
#include "engine/stats/dynpanel_outdated.h"
#include "engine/stats/factor_rotation.h"
#include "engine/stats/ktau_kernel.h"
#include "engine/stats/logit_probit.h"
#include "engine/stats/ordered_models.h"
#include "engine/stats/re_adaptive_quad.h"
#include "engine/stats/re_quad_points.h"
#include "engine/stats/re_rho_grid.h"
#include "engine/stats/re_xtllcalc.h"
#include "engine/stats/re_xtrenorm.h"
#include "engine/stats/dynpanel_sums.h"
#include "engine/stats/var_fevd_se.h"
#include "engine/stats/var_sfevd_se.h"
#include "engine/stats/var_forecast_se.h"
#include "engine/stats/predict.h"
#include "engine/stats/re_adaptive_quad.h"
#include "engine/stats/re_quad_points.h"
#include "engine/stats/re_rho_grid.h"
#include "engine/stats/regress.h"
#include "engine/stats/rmcoll.h"
#include "engine/stats/var_forecast_se.h"
#include "engine/stats/summarize_cmd.h"
#include "engine/stats/wald_test.h"
#include "engine/stats/tabdisp_cmd.h"
#include "engine/stats/tabulate_cmd.h"
#include "engine/stats/anova10.h"
#include "engine/stats/anova_order.h"
#include "engine/stats/anova_reg.h"
#include "engine/stats/manova.h"

bool cmd_table_windowed = false;
const CmdHandler cmd_shell_escape_handler = shell_cmd;
const CmdHandler cmd_block_handler = block_cmd;

namespace {

// Rows are {name, minimum abbreviation, version from, version below, handler,
// mode, windowed only}; the order within a chain decides which name an
// abbreviation selects. A null handler is a command not built yet.
constexpr CmdRow chain_underscore[] = {
    {"_ondot_block", 12, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"_ondot_unblock", 14, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"_anova10", 7, VER_ANY_MIN, VER_ANY_BELOW, anova10_cmd, 0, false},
    {"_anovaparse", 11, VER_ANY_MIN, VER_ANY_BELOW, fvparse_cmd, FVPARSE_ANOVA, false},
    {"_anovatest", 10, VER_ANY_MIN, VER_ANY_BELOW, test_cmd, 1, false},
    {"_append", 7, VER_ANY_MIN, VER_ANY_BELOW, append_cmd, 0, false},
    {"_asis", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_bcalendar", 10, VER_ANY_MIN, VER_ANY_BELOW, bcalendar_cmd, 0, false},
    {"_byobs", 6, VER_ANY_MIN, VER_ANY_BELOW, byobs_cmd, 0, false},
    {"_clogit", 4, VER_ANY_MIN, VER_ANY_BELOW, clogit_cmd, 0, false},
    {"_clogit_lf", 10, VER_ANY_MIN, VER_ANY_BELOW, clogit_lf_cmd, 0, false},
    {"_cls", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_cluster", 8, VER_ANY_MIN, VER_ANY_BELOW, cluster_cmd, 0, false},
    {"_clustermat", 11, VER_ANY_MIN, VER_ANY_BELOW, clustermat_cmd, 0, false},
    {"_cnreg", 6, VER_ANY_MIN, VER_ANY_BELOW, tobit_cmd, 0, false},
    {"_datasignature", 8, VER_ANY_MIN, VER_ANY_BELOW, datasignature_cmd, 0, false},
    {"_describe", 9, VER_ANY_MIN, VER_ANY_BELOW, describe_cmd, 0, false},
    {"_dialog", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"_dsasys", 7, VER_ANY_MIN, VER_ANY_BELOW, dsasys_cmd, 0, false},
    {"_datatest", 8, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_estimates", 4, 800, VER_ANY_BELOW, estimates_cmd, 3, false},
    {"_export_delimited", 17, VER_ANY_MIN, VER_ANY_BELOW, export_delimited_cmd, 0, false},
    {"_test", 5, VER_ANY_MIN, VER_ANY_BELOW, test_cmd, 0, false},
    {"_findhlpalias", 12, VER_ANY_MIN, VER_ANY_BELOW, findhlpalias_cmd, 0, false},
    {"_gedi", 5, VER_ANY_MIN, VER_ANY_BELOW, console_nothing_cmd, 0, false},
    {"_GEEBT", 5, VER_ANY_MIN, VER_ANY_BELOW, gee_bt_cmd, 0, false},
    {"_GEEUC", 5, VER_ANY_MIN, VER_ANY_BELOW, gee_uc_cmd, 0, false},
    {"_GEERC", 5, VER_ANY_MIN, VER_ANY_BELOW, gee_rc_cmd, 0, false},
    {"_gllamm_fl", 9, VER_ANY_MIN, VER_ANY_BELOW, gllamm_fl_cmd, 0, false},
    {"_gllamm_ord", 9, VER_ANY_MIN, VER_ANY_BELOW, gllamm_ord_cmd, 0, false},
    {"_gllamm_lnu", 9, VER_ANY_MIN, VER_ANY_BELOW, gllamm_lnu_cmd, 0, false},
    {"_gllamm_nom", 9, VER_ANY_MIN, VER_ANY_BELOW, gllamm_nom_cmd, 0, false},
    {"_huber", 3, VER_ANY_MIN, VER_ANY_BELOW, huber_cmd, 0, false},
    {"_ktau", 5, VER_ANY_MIN, VER_ANY_BELOW, ktau_cmd, 0, false},
    {"_label", 6, VER_ANY_MIN, VER_ANY_BELOW, label_cmd, 0, false},
    {"_logit", 6, VER_ANY_MIN, VER_ANY_BELOW, logit_cmd, 1, false},
    {"_manova", 7, VER_ANY_MIN, VER_ANY_BELOW, manova_cmd, 0, false},
    {"_manova10", 9, VER_ANY_MIN, VER_ANY_BELOW, manova_cmd, 1, false},
    {"_manovatest", 11, VER_ANY_MIN, VER_ANY_BELOW, manovatest_cmd, 0, false},
    {"_manovatest10", 13, VER_ANY_MIN, VER_ANY_BELOW, manovatest_cmd, 1, false},
    {"_merge", 4, VER_ANY_MIN, VER_ANY_BELOW, merge_cmd, 0, false},
    {"_mlmatbysum", 11, VER_ANY_MIN, VER_ANY_BELOW, mlmatbysum_internal_cmd, 0, false},
    {"_mlogit", 7, VER_ANY_MIN, VER_ANY_BELOW, mlogit_cmd, 0, false},
    {"_natscale", 9, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_ologit", 7, VER_ANY_MIN, VER_ANY_BELOW, ologit_cmd, 1, false},
    {"_oprobit", 8, VER_ANY_MIN, VER_ANY_BELOW, ologit_cmd, 0, false},
    {"_order", 6, VER_ANY_MIN, VER_ANY_BELOW, order_cmd, 0, false},
    {"_parse", 6, VER_ANY_MIN, VER_ANY_BELOW, parse_private_cmd, 0, false},
    {"_predict", 8, VER_ANY_MIN, VER_ANY_BELOW, predict_cmd, 0, false},
    {"_pctile", 7, VER_ANY_MIN, VER_ANY_BELOW, pctile_cmd, 0, false},
    {"_probit", 7, VER_ANY_MIN, VER_ANY_BELOW, logit_cmd, 0, false},
    {"_recast", 7, VER_ANY_MIN, VER_ANY_BELOW, recast_cmd, 0, false},
    {"_regress", 8, VER_ANY_MIN, VER_ANY_BELOW, regress_cmd, 0, false},
    {"_renamefile", 11, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_reg_to_anova", 13, VER_ANY_MIN, VER_ANY_BELOW, reg_to_anova_cmd, 0, false},
    {"_rename", 7, VER_ANY_MIN, VER_ANY_BELOW, rename_cmd, 0, false},
    {"_return", 4, VER_ANY_MIN, VER_ANY_BELOW, return_hold_cmd, 0, false},
    {"_ROBUST", 7, VER_ANY_MIN, VER_ANY_BELOW, robust_cmd, 0, false},
    {"_rotate_mat", 11, VER_ANY_MIN, VER_ANY_BELOW, rotate_mat_cmd, 0, false},
    {"_rmcoll", 7, VER_ANY_MIN, VER_ANY_BELOW, rmcoll_cmd, 0, false},
    {"_search", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_sedi", 5, VER_ANY_MIN, VER_ANY_BELOW, console_nothing_cmd, 0, false},
    {"_svy", 4, VER_ANY_MIN, VER_ANY_BELOW, svy_cmd, 0, false},
    {"_tobit", 6, VER_ANY_MIN, VER_ANY_BELOW, tobit_cmd, 1, false},
    {"_tsnatscale", 9, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_XTRENORM", 9, VER_ANY_MIN, VER_ANY_BELOW, xtrenorm_cmd, 0, false},
    {"_XTLLCalc", 6, VER_ANY_MIN, VER_ANY_BELOW, xtllcalc_cmd, 0, false},
    {"_GetAdap", 6, VER_ANY_MIN, VER_ANY_BELOW, getadap_cmd, 0, false},
    {"_GetRho", 5, VER_ANY_MIN, VER_ANY_BELOW, xtq_getrho_cmd, 0, false},
    {"_GetQuad", 4, VER_ANY_MIN, VER_ANY_BELOW, getquad_cmd, 0, false},
    {"_KDE", 4, VER_ANY_MIN, VER_ANY_BELOW, kde_cmd, 0, false},
    {"_KDE2", 5, VER_ANY_MIN, VER_ANY_BELOW, kde2_cmd, 0, false},
    {"_LOWESS", 7, VER_ANY_MIN, VER_ANY_BELOW, lowess_cmd, 0, false},
    {"_kalman1", 8, VER_ANY_MIN, VER_ANY_BELOW, kalman1_cmd, 0, false},
    {"_qreg", 5, VER_ANY_MIN, VER_ANY_BELOW, qreg_cmd, 0, false},
    {"_unzipfile", 9, VER_ANY_MIN, VER_ANY_BELOW, unzipfile_cmd, 0, false},
    {"_ufileconv", 10, VER_ANY_MIN, VER_ANY_BELOW, ufileconv_cmd, 0, false},
    {"_xtarm", 6, VER_ANY_MIN, VER_ANY_BELOW, xtab_outdated_cmd, 0, false},
    {"_xtmka", 6, VER_ANY_MIN, VER_ANY_BELOW, xtab_outdated_cmd, 0, false},
    {"_xtmkz", 6, VER_ANY_MIN, VER_ANY_BELOW, xtab_outdated_cmd, 0, false},
    {"_xtzw", 4, VER_ANY_MIN, VER_ANY_BELOW, xtzw_cmd, 0, false},
    {"_xtzv", 4, VER_ANY_MIN, VER_ANY_BELOW, xtzv_cmd, 0, false},
    {"_xtwhw", 5, VER_ANY_MIN, VER_ANY_BELOW, xtwhw_cmd, 0, false},
    {"_xta2", 4, VER_ANY_MIN, VER_ANY_BELOW, xta2_cmd, 0, false},
    {"_sfevdstd", 8, VER_ANY_MIN, VER_ANY_BELOW, sfevdstd_cmd, 0, false},
    {"_varfstd", 7, VER_ANY_MIN, VER_ANY_BELOW, varfstd_cmd, 0, false},
    {"_fevdstd", 7, VER_ANY_MIN, VER_ANY_BELOW, fevdstd_cmd, 0, false},
    {"_exact_msa", 2, VER_ANY_MIN, VER_ANY_BELOW, exact_msa_cmd, 0, false},
    {"_zipfile", 7, VER_ANY_MIN, VER_ANY_BELOW, zipfile_cmd, 0, false},
    {"_coef_table", 11, VER_ANY_MIN, VER_ANY_BELOW, coef_table_cmd, 0, false},
    {"_makecns", 8, VER_ANY_MIN, VER_ANY_BELOW, makecns_cmd, 0, false},
    {"_ms_extract_varlist", 19, VER_ANY_MIN, VER_ANY_BELOW, ms_extract_varlist_cmd, 0, false},
    {"_ms_check_varlist", 17, VER_ANY_MIN, VER_ANY_BELOW, ms_check_varlist_cmd, 0, false},
    {"_ms_at_parse", 12, VER_ANY_MIN, VER_ANY_BELOW, ms_at_parse_cmd, 0, false},
    {"_ms_dydx_parse", 14, VER_ANY_MIN, VER_ANY_BELOW, ms_dydx_parse_cmd, 0, false},
    {"_ms_balance", 11, VER_ANY_MIN, VER_ANY_BELOW, ms_balance_cmd, 0, false},
    {"_msparse", 8, VER_ANY_MIN, VER_ANY_BELOW, msparse_cmd, 0, false},
    {"_msdebug", 8, VER_ANY_MIN, VER_ANY_BELOW, msdebug_cmd, 0, false},
    {"_ms_parse_parts", 15, VER_ANY_MIN, VER_ANY_BELOW, ms_parse_parts_cmd, 0, false},
    {"_ms_means", 9, VER_ANY_MIN, VER_ANY_BELOW, ms_means_cmd, 0, false},
    {"_ms_chainrule", 13, VER_ANY_MIN, VER_ANY_BELOW, ms_chainrule_cmd, 0, false},
    {"_ms_dzb_dx", 10, VER_ANY_MIN, VER_ANY_BELOW, ms_dzb_dx_cmd, 0, false},
    {"_ms_eq_info", 11, VER_ANY_MIN, VER_ANY_BELOW, ms_eq_info_cmd, 0, false},
    {"_ms_element_info", 16, VER_ANY_MIN, VER_ANY_BELOW, ms_element_info_cmd, 0, false},
    {"_ms_display", 11, VER_ANY_MIN, VER_ANY_BELOW, ms_display_cmd, 0, false},
    {"_ms_eq_display", 14, VER_ANY_MIN, VER_ANY_BELOW, ms_eq_display_cmd, 0, false},
    {"_ms_omit_info", 13, VER_ANY_MIN, VER_ANY_BELOW, ms_omit_info_cmd, 0, false},
    {"_ms_empty_info", 14, VER_ANY_MIN, VER_ANY_BELOW, ms_empty_info_cmd, 0, false},
    {"_ms_op_info", 11, VER_ANY_MIN, VER_ANY_BELOW, ms_op_info_cmd, 0, false},
    {"_ms_omit_unset", 14, VER_ANY_MIN, VER_ANY_BELOW, ms_omit_unset_cmd, 0, false},
    {"_ms_build_info", 14, VER_ANY_MIN, VER_ANY_BELOW, ms_build_info_cmd, 0, false},
    {"_fv_check_depvar", 16, VER_ANY_MIN, VER_ANY_BELOW, fv_check_depvar_cmd, 0, false},
    {"_fv_term_info", 13, VER_ANY_MIN, VER_ANY_BELOW, fv_term_info_cmd, 0, false},
    {"_fvparse", 8, VER_ANY_MIN, VER_ANY_BELOW, fvparse_cmd, 0, false},
    {"_lvset", 6, VER_ANY_MIN, VER_ANY_BELOW, lvset_cmd, 0, false},
    {"_lvlist", 6, VER_ANY_MIN, VER_ANY_BELOW, lvlist_cmd, 0, false},
    {"_lvparse", 8, VER_ANY_MIN, VER_ANY_BELOW, fvparse_cmd, FVPARSE_LATENT, false},
    {"_fvsum", 5, VER_ANY_MIN, VER_ANY_BELOW, fvsum_cmd, 0, false},
    {"_fvisclear", 10, VER_ANY_MIN, VER_ANY_BELOW, fvisclear_cmd, 0, false},
    {"_check_eclass", 13, VER_ANY_MIN, VER_ANY_BELOW, check_eclass_cmd, 0, false},
    {"_ms_dlg_list_test", 17, VER_ANY_MIN, VER_ANY_BELOW, ms_dlg_list_test_cmd, 0, false},
    {"_ms_strip_contrast", 18, VER_ANY_MIN, VER_ANY_BELOW, ms_strip_contrast_cmd, 0, false},
    {"_at_strip_contrast", 18, VER_ANY_MIN, VER_ANY_BELOW, at_strip_contrast_cmd, 0, false},
    {"_pred_strip_contrast", 20, VER_ANY_MIN, VER_ANY_BELOW, pred_strip_contrast_cmd, 0, false},
    {"_strip_contrast", 15, VER_ANY_MIN, VER_ANY_BELOW, strip_contrast_cmd, 0, false},
    {"_view", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"_unab", 5, VER_ANY_MIN, VER_ANY_BELOW, unab_cmd, 0, false},
    {"_ms_findomitted", 14, VER_ANY_MIN, VER_ANY_BELOW, ms_findomitted_cmd, 0, false},
    {"_ms_setvalues", 12, VER_ANY_MIN, VER_ANY_BELOW, ms_setvalues_cmd, 0, false},
    {"_s57", 4, VER_ANY_MIN, VER_ANY_BELOW, s57_cmd, 0, false},
    {"_spctest", 8, VER_ANY_MIN, VER_ANY_BELOW, spctest_cmd, 0, false},
    {"_post_fvinfo", 12, VER_ANY_MIN, VER_ANY_BELOW, post_fvinfo_cmd, 0, false},
};
constexpr CmdRow chain_a[] = {
    {"about", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"about_dlg", 9, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"ado", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"anovadef", 8, VER_ANY_MIN, VER_ANY_BELOW, anovadef_cmd, 0, false},
    {"args", 4, VER_ANY_MIN, VER_ANY_BELOW, args_cmd, 0, false},
    {"assert", 2, VER_ANY_MIN, VER_ANY_BELOW, assert_cmd, 0, false},
};
constexpr CmdRow chain_b[] = {
    {"by", 2, VER_ANY_MIN, VER_ANY_BELOW, by_cmd, 0, false},
    {"bysort", 3, VER_ANY_MIN, VER_ANY_BELOW, by_cmd, 1, false},
    {"break", 5, VER_ANY_MIN, VER_ANY_BELOW, break_prefix_cmd, 1, false},
    {"browse", 2, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"beep", 2, VER_ANY_MIN, VER_ANY_BELOW, beep_cmd, 0, false},
};
constexpr CmdRow chain_c[] = {
    {"cat", 3, VER_ANY_MIN, VER_ANY_BELOW, type_cmd, 0, false},
    {"capture", 3, VER_ANY_MIN, VER_ANY_BELOW, capture_cmd, 0, false},
    {"chdir", 5, VER_ANY_MIN, VER_ANY_BELOW, cd_cmd, 0, false},
    {"cd", 2, VER_ANY_MIN, VER_ANY_BELOW, cd_cmd, 0, false},
    {"char", 4, VER_ANY_MIN, VER_ANY_BELOW, char_cmd, 0, false},
    {"checksum", 8, VER_ANY_MIN, VER_ANY_BELOW, checksum_cmd, 0, false},
    {"chelp", 2, VER_ANY_MIN, VER_ANY_BELOW, chelp_cmd, 0, false},
    {"class", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"c_local", 7, VER_ANY_MIN, VER_ANY_BELOW, macro_define_cmd, 7, false},
    {"cls", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"compress", 8, VER_ANY_MIN, VER_ANY_BELOW, compress_cmd, 0, false},
    {"confirm", 4, VER_ANY_MIN, VER_ANY_BELOW, confirm_cmd, 0, false},
    {"constraint", 4, VER_ANY_MIN, VER_ANY_BELOW, constraint_cmd, 0, false},
    {"continue", 8, VER_ANY_MIN, VER_ANY_BELOW, continue_cmd, 0, false},
    {"copy", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"cp", 2, 600, VER_ANY_BELOW, nullptr, 0, false},
    {"count", 3, VER_ANY_MIN, VER_ANY_BELOW, count_cmd, 0, false},
    {"cox", 3, VER_ANY_MIN, VER_ANY_BELOW, cox_cmd, 0, false},
    {"correlate", 3, VER_ANY_MIN, VER_ANY_BELOW, correlate_cmd, 0, false},
    {"cmdlog", 6, VER_ANY_MIN, VER_ANY_BELOW, log_cmd, 1, false},
    {"creturn", 4, VER_ANY_MIN, VER_ANY_BELOW, creturn_cmd, 0, false},
    {"clist", 2, VER_ANY_MIN, VER_ANY_BELOW, clist_cmd, 0, false},
};
constexpr CmdRow chain_d[] = {
    {"debug", 5, VER_ANY_MIN, VER_ANY_BELOW, debug_cmd, 0, false},
    {"decode", 3, VER_ANY_MIN, VER_ANY_BELOW, decode_cmd, 0, false},
    {"dir", 3, VER_ANY_MIN, VER_ANY_BELOW, dir_cmd, 0, false},
    {"display", 2, VER_ANY_MIN, VER_ANY_BELOW, display_cmd, 0, false},
    {"discard", 7, VER_ANY_MIN, VER_ANY_BELOW, discard_cmd, 0, false},
    {"do_dlg", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"do", 2, VER_ANY_MIN, VER_ANY_BELOW, do_cmd, 0, false},
    {"drop", 4, VER_ANY_MIN, VER_ANY_BELOW, drop_keep_cmd, 0, false},
    {"doedit", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"datatimer", 8, VER_ANY_MIN, VER_ANY_BELOW, datatimer_cmd, 0, false},
    {"di_g", 4, VER_ANY_MIN, VER_ANY_BELOW, di_g_cmd, 0, false},
};
constexpr CmdRow chain_e[] = {
    {"edit", 2, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"else", 4, VER_ANY_MIN, VER_ANY_BELOW, else_cmd, 0, false},
    {"encode", 2, VER_ANY_MIN, VER_ANY_BELOW, encode_cmd, 0, false},
    {"erase", 5, VER_ANY_MIN, VER_ANY_BELOW, erase_cmd, 0, false},
    {"error", 3, VER_ANY_MIN, VER_ANY_BELOW, error_cmd, 0, false},
    {"ereturn", 4, 800, VER_ANY_BELOW, ereturn_cmd, 2, false},
    {"expr_query", 10, 800, VER_ANY_BELOW, expr_query_cmd, 0, false},
    {"estimates", 3, VER_ANY_MIN, 800, estimates_old_cmd, 1, false},
    {"exit", 1, VER_ANY_MIN, VER_ANY_BELOW, exit_cmd, 0, false},
    {"expand", 6, VER_ANY_MIN, VER_ANY_BELOW, expand_cmd, 0, false},
};
constexpr CmdRow chain_f[] = {
    {"forvalues", 4, VER_ANY_MIN, VER_ANY_BELOW, forvalues_cmd, 0, false},
    {"foreach", 7, VER_ANY_MIN, VER_ANY_BELOW, foreach_cmd, 0, false},
    {"factor_cmd8", 11, VER_ANY_MIN, VER_ANY_BELOW, factor_cmd, 0, false},
    {"fdadescribe", 6, VER_ANY_MIN, VER_ANY_BELOW, fdadescribe_cmd, 0, false},
    {"fdasave", 6, VER_ANY_MIN, VER_ANY_BELOW, fdasave_cmd, 0, false},
    {"fdause", 6, VER_ANY_MIN, VER_ANY_BELOW, fdause_cmd, 0, false},
    {"fft", 3, VER_ANY_MIN, VER_ANY_BELOW, fft_cmd, 0, false},
    {"format", 4, VER_ANY_MIN, VER_ANY_BELOW, format_cmd, 0, false},
    {"file", 4, VER_ANY_MIN, VER_ANY_BELOW, file_cmd, 0, false},
    {"filefilter", 5, VER_ANY_MIN, VER_ANY_BELOW, filefilter_cmd, 0, false},
    {"flist", 2, VER_ANY_MIN, VER_ANY_BELOW, list_cmd, 1, false},
    {"fvexpand", 8, VER_ANY_MIN, VER_ANY_BELOW, fvexpand_cmd, 0, false},
    {"fvrevar", 7, VER_ANY_MIN, VER_ANY_BELOW, fvrevar_cmd, 0, false},
};
constexpr CmdRow chain_g[] = {
    {"generate", 1, VER_ANY_MIN, VER_ANY_BELOW, generate_cmd, 0, false},
    {"gettoken", 8, VER_ANY_MIN, VER_ANY_BELOW, gettoken_cmd, 0, false},
    {"global", 2, VER_ANY_MIN, VER_ANY_BELOW, macro_define_cmd, 2, false},
    {"gdi", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"gph", 3, VER_ANY_MIN, 800, nullptr, 0, false},
    {"graph", 2, VER_ANY_MIN, 800, nullptr, 1, false},
    {"graph7", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 1, false},
    {"gr7", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 1, false},
    {"gprefs", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow chain_h[] = {
    {"haver", 5, VER_ANY_MIN, VER_ANY_BELOW, haver_cmd, 0, false},
    {"hexdump", 7, VER_ANY_MIN, VER_ANY_BELOW, hexdump_cmd, 0, false},
};
constexpr CmdRow chain_i[] = {
    {"include", 7, VER_ANY_MIN, VER_ANY_BELOW, do_cmd, 4, false},
    {"if", 2, VER_ANY_MIN, VER_ANY_BELOW, if_cmd, 0, false},
    {"infile", 3, VER_ANY_MIN, VER_ANY_BELOW, infile_cmd, 0, false},
    {"infix", 5, VER_ANY_MIN, VER_ANY_BELOW, infix_cmd, 0, false},
    {"input", 3, VER_ANY_MIN, VER_ANY_BELOW, input_cmd, 0, false},
    {"insheet", 4, VER_ANY_MIN, VER_ANY_BELOW, insheet_cmd, 0, false},
    {"inspect", 3, VER_ANY_MIN, VER_ANY_BELOW, inspect_cmd, 0, false},
};
constexpr CmdRow chain_j[] = {
    {"javacall", 8, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"jniinit", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow chain_k[] = {
    {"keep", 4, VER_ANY_MIN, VER_ANY_BELOW, drop_keep_cmd, 1, false},
};
constexpr CmdRow chain_l[] = {
    {"local", 3, VER_ANY_MIN, VER_ANY_BELOW, macro_define_cmd, 1, false},
    {"list", 1, VER_ANY_MIN, VER_ANY_BELOW, list_cmd, 0, false},
    {"ls", 2, VER_ANY_MIN, VER_ANY_BELOW, dir_cmd, 0, false},
    {"labeldefine_dlg", 15, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"lookup", 2, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"log", 3, VER_ANY_MIN, VER_ANY_BELOW, log_cmd, 0, false},
    {"log_dlg", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
};
constexpr CmdRow chain_m[] = {
    {"macro", 2, VER_ANY_MIN, VER_ANY_BELOW, macro_cmd, 0, false},
    {"man", 3, VER_ANY_MIN, VER_ANY_BELOW, chelp_cmd, 0, false},
    {"mark", 4, VER_ANY_MIN, VER_ANY_BELOW, mark_cmd, 0, false},
    {"markout", 7, VER_ANY_MIN, VER_ANY_BELOW, markout_cmd, 0, false},
    {"marksample", 10, VER_ANY_MIN, VER_ANY_BELOW, marksample_cmd, 0, false},
    {"markin", 6, VER_ANY_MIN, VER_ANY_BELOW, markin_cmd, 0, false},
    {"mat_put_rr", 10, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"matrix", 3, VER_ANY_MIN, VER_ANY_BELOW, matrix_cmd_entry, 0, false},
    {"memory", 6, VER_ANY_MIN, VER_ANY_BELOW, memory_cmd, 0, false},
    {"mkdir", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"mleval", 6, VER_ANY_MIN, VER_ANY_BELOW, mleval_cmd, 0, false},
    {"mlsum", 5, VER_ANY_MIN, VER_ANY_BELOW, mlsum_cmd, 0, false},
    {"mlvecsum", 8, VER_ANY_MIN, VER_ANY_BELOW, mlvecsum_cmd, 0, false},
    {"mlmatsum", 8, VER_ANY_MIN, VER_ANY_BELOW, mlmatsum_cmd, 0, false},
    {"mlmatbysum", 8, VER_ANY_MIN, VER_ANY_BELOW, mlmatbysum_cmd, 0, false},
    {"more", 3, VER_ANY_MIN, VER_ANY_BELOW, more_cmd, 0, false},
    {"move", 3, VER_ANY_MIN, VER_ANY_BELOW, move_cmd, 0, false},
    {"margin", 6, VER_ANY_MIN, VER_ANY_BELOW, margin_cmd, 0, false},
};
constexpr CmdRow chain_n[] = {
    {"noisily", 1, VER_ANY_MIN, VER_ANY_BELOW, quietly_cmd, 0, false},
    {"net", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"news", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"nobreak", 7, VER_ANY_MIN, VER_ANY_BELOW, break_prefix_cmd, 0, false},
    {"numlist", 7, 600, VER_ANY_BELOW, numlist_cmd, 0, false},
    {"notes", 4, VER_ANY_MIN, VER_ANY_BELOW, notes_cmd, 0, false},
    {"notes_dlg", 9, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"novarabbrev", 11, VER_ANY_MIN, VER_ANY_BELOW, varabbrev_cmd, 1, false},
};
constexpr CmdRow chain_o[] = {
    {"odbc", 4, VER_ANY_MIN, VER_ANY_BELOW, odbc_cmd, 0, false},
    {"oldgprefs", 9, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"oneway", 2, VER_ANY_MIN, VER_ANY_BELOW, tabulate_cmd, 1, false},
    {"outfile", 2, VER_ANY_MIN, VER_ANY_BELOW, outfile_cmd, 0, false},
    {"outsheet", 4, VER_ANY_MIN, VER_ANY_BELOW, outsheet_cmd, 0, false},
};
constexpr CmdRow chain_p[] = {
    {"pref", 4, VER_ANY_MIN, VER_ANY_BELOW, pref_cmd, 0, false},
    {"parse", 3, VER_ANY_MIN, VER_ANY_BELOW, parse_cmd, 0, false},
    {"plot", 2, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"plugin", 4, VER_ANY_MIN, VER_ANY_BELOW, plugin_cmd, 0, false},
    {"postfile", 8, VER_ANY_MIN, VER_ANY_BELOW, postfile_cmd, 0, false},
    {"post", 4, VER_ANY_MIN, VER_ANY_BELOW, post_cmd, 0, false},
    {"postclose", 9, VER_ANY_MIN, VER_ANY_BELOW, postclose_cmd, 0, false},
    {"postutil", 8, VER_ANY_MIN, VER_ANY_BELOW, postutil_cmd, 0, false},
    {"preserve", 8, VER_ANY_MIN, VER_ANY_BELOW, preserve_cmd, 0, false},
    {"printer", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"program", 2, VER_ANY_MIN, VER_ANY_BELOW, program_cmd, 0, false},
    {"profiler", 8, VER_ANY_MIN, VER_ANY_BELOW, profiler_cmd, 0, false},
    {"projmanager", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"push", 4, VER_ANY_MIN, VER_ANY_BELOW, push_cmd, 0, false},
    {"pwd", 3, VER_ANY_MIN, VER_ANY_BELOW, pwd_cmd, 0, false},
    {"predict", 3, VER_ANY_MIN, 600, predict_cmd, 0, false},
};
constexpr CmdRow chain_q[] = {
    {"quietly", 3, VER_ANY_MIN, VER_ANY_BELOW, quietly_cmd, 1, false},
    {"query", 1, VER_ANY_MIN, VER_ANY_BELOW, query_cmd, 0, false},
};
constexpr CmdRow chain_r[] = {
    {"replace", 7, VER_ANY_MIN, VER_ANY_BELOW, replace_cmd, 0, false},
    {"restore", 7, VER_ANY_MIN, VER_ANY_BELOW, restore_cmd, 0, false},
    {"rename", 3, VER_ANY_MIN, 1200, rename_cmd, 0, false},
    {"return", 3, VER_ANY_MIN, VER_ANY_BELOW, return_cmd, 0, false},
    {"rotate_cmd8", 11, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"rm", 2, VER_ANY_MIN, VER_ANY_BELOW, erase_cmd, 0, false},
    {"rmdir", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"run", 2, VER_ANY_MIN, VER_ANY_BELOW, do_cmd, 1, false},
};
constexpr CmdRow chain_s[] = {
    {"save", 2, VER_ANY_MIN, VER_ANY_BELOW, save_cmd, 0, false},
    {"save_dlg", 8, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"scalar", 3, VER_ANY_MIN, VER_ANY_BELOW, scalar_cmd, 0, false},
    {"search", 3, VER_ANY_MIN, VER_ANY_BELOW, search_cmd, 0, false},
    {"search_dlg", 10, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"set", 2, VER_ANY_MIN, VER_ANY_BELOW, set_cmd, 0, false},
    {"score_cmd8", 10, VER_ANY_MIN, VER_ANY_BELOW, score_cmd, 0, false},
    {"simulinit", 9, VER_ANY_MIN, VER_ANY_BELOW, simulinit_cmd, 0, false},
    {"shell", 2, VER_ANY_MIN, VER_ANY_BELOW, shell_cmd, 0, false},
    {"sort", 2, VER_ANY_MIN, VER_ANY_BELOW, sort_cmd, 0, false},
    {"sleep", 5, VER_ANY_MIN, VER_ANY_BELOW, sleep_cmd, 0, false},
    {"snapshot", 8, VER_ANY_MIN, VER_ANY_BELOW, snapshot_cmd, 0, false},
    {"sreturn", 4, VER_ANY_MIN, VER_ANY_BELOW, sreturn_cmd, 0, false},
    {"summarize", 2, VER_ANY_MIN, VER_ANY_BELOW, summarize_cmd, 0, false},
    {"syntax", 6, VER_ANY_MIN, VER_ANY_BELOW, syntax_cmd, 0, false},
    {"sysdir", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"subwin", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"serset", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"stypop", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow chain_t[] = {
    {"tabdisp", 4, VER_ANY_MIN, VER_ANY_BELOW, tabdisp_cmd, 0, false},
    {"tabulate", 2, VER_ANY_MIN, VER_ANY_BELOW, tabulate_cmd, 0, false},
    {"tempvar", 7, VER_ANY_MIN, VER_ANY_BELOW, tempnames_cmd, 1, false},
    {"tempname", 8, VER_ANY_MIN, VER_ANY_BELOW, tempnames_cmd, 1, false},
    {"tempfile", 7, VER_ANY_MIN, VER_ANY_BELOW, tempnames_cmd, 0, false},
    {"timer", 5, VER_ANY_MIN, VER_ANY_BELOW, timer_cmd, 0, false},
    {"tokenize", 5, VER_ANY_MIN, VER_ANY_BELOW, tokenize_cmd, 0, false},
    {"tsrevar", 7, VER_ANY_MIN, VER_ANY_BELOW, tsrevar_cmd, 0, false},
    {"type", 2, VER_ANY_MIN, VER_ANY_BELOW, type_cmd, 0, false},
    {"translate", 5, VER_ANY_MIN, VER_ANY_BELOW, translate_cmd, 0, false},
    {"translator", 10, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"transmap", 8, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"t", 1, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_clear", 11, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_describe", 14, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_drop", 10, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_tlib", 10, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_memory", 12, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_tvosave", 13, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_rename", 12, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva_which", 11, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow chain_u[] = {
    {"update", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"use", 1, VER_ANY_MIN, VER_ANY_BELOW, use_cmd, 0, false},
    {"use_dlg", 7, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"unabcmd", 7, VER_ANY_MIN, VER_ANY_BELOW, unabcmd_cmd, 0, false},
    {"unopvarlist", 7, VER_ANY_MIN, VER_ANY_BELOW, unopvarlist_cmd, 0, false},
};
constexpr CmdRow chain_v[] = {
    {"varmanage", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"version", 4, VER_ANY_MIN, VER_ANY_BELOW, version_cmd, 0, false},
    {"varabbrev", 9, VER_ANY_MIN, VER_ANY_BELOW, varabbrev_cmd, 0, false},
    {"view", 4, VER_ANY_MIN, VER_ANY_BELOW, console_view_cmd, 0, false},
};
constexpr CmdRow chain_w[] = {
    {"while", 2, VER_ANY_MIN, VER_ANY_BELOW, if_cmd, 1, false},
    {"which", 4, VER_ANY_MIN, VER_ANY_BELOW, which_cmd, 0, false},
    {"who", 3, VER_ANY_MIN, VER_ANY_BELOW, who_cmd, 0, false},
    {"winexec", 7, VER_ANY_MIN, VER_ANY_BELOW, winexec_cmd, 0, false},
    {"window", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
    {"wmenu", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, true},
};
constexpr CmdRow chain_x[] = {
    {"xmlsave", 6, VER_ANY_MIN, VER_ANY_BELOW, xmlsave_cmd, 0, false},
    {"xmluse", 6, VER_ANY_MIN, VER_ANY_BELOW, xmluse_cmd, 0, false},
    {"xshell", 3, VER_ANY_MIN, VER_ANY_BELOW, xshell_cmd, 0, false},
};


// The set that runs while lines are read without being executed: enough to
// follow nested loops, branches, blocks, class definitions and prefixes.
constexpr CmdRow reduced_underscore[] = {
    {"_byobs", 6, VER_ANY_MIN, VER_ANY_BELOW, byobs_cmd, 0, false},
    {"_cls", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow reduced_b[] = {
    {"break", 5, VER_ANY_MIN, VER_ANY_BELOW, break_prefix_cmd, 1, false},
};
constexpr CmdRow reduced_c[] = {
    {"capture", 3, VER_ANY_MIN, VER_ANY_BELOW, capture_cmd, 0, false},
    {"class", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow reduced_e[] = {
    {"else", 4, VER_ANY_MIN, VER_ANY_BELOW, else_cmd, 0, false},
};
constexpr CmdRow reduced_f[] = {
    {"foreach", 7, VER_ANY_MIN, VER_ANY_BELOW, foreach_cmd, 0, false},
    {"forvalues", 4, VER_ANY_MIN, VER_ANY_BELOW, forvalues_cmd, 0, false},
};
constexpr CmdRow reduced_i[] = {
    {"if", 2, VER_ANY_MIN, VER_ANY_BELOW, if_cmd, 0, false},
};
constexpr CmdRow reduced_n[] = {
    {"noisily", 1, VER_ANY_MIN, VER_ANY_BELOW, quietly_cmd, 0, false},
    {"nobreak", 7, VER_ANY_MIN, VER_ANY_BELOW, break_prefix_cmd, 0, false},
    {"novarabbrev", 11, VER_ANY_MIN, VER_ANY_BELOW, varabbrev_cmd, 1, false},
};
constexpr CmdRow reduced_q[] = {
    {"quietly", 1, 800, VER_ANY_BELOW, quietly_cmd, 1, false},
    {"quietly", 3, VER_ANY_MIN, 800, quietly_cmd, 1, false},
};
constexpr CmdRow reduced_t[] = {
    {"t", 1, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"tolva", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};
constexpr CmdRow reduced_v[] = {
    {"version", 4, VER_ANY_MIN, VER_ANY_BELOW, version_cmd, 0, false},
    {"varabbrev", 9, VER_ANY_MIN, VER_ANY_BELOW, varabbrev_cmd, 0, false},
};
constexpr CmdRow reduced_w[] = {
    {"while", 2, VER_ANY_MIN, VER_ANY_BELOW, if_cmd, 1, false},
};

template <size_t N>
constexpr CmdChain chain(const CmdRow (&rows)[N])
{
    return CmdChain{rows, static_cast<int>(N)};
}

constexpr CmdChain no_chain{nullptr, 0};

constexpr CmdChain full_letters[] = {
    chain(chain_a), chain(chain_b), chain(chain_c), chain(chain_d), chain(chain_e),
    chain(chain_f), chain(chain_g), chain(chain_h), chain(chain_i), chain(chain_j),
    chain(chain_k), chain(chain_l), chain(chain_m), chain(chain_n), chain(chain_o),
    chain(chain_p), chain(chain_q), chain(chain_r), chain(chain_s), chain(chain_t),
    chain(chain_u), chain(chain_v), chain(chain_w), chain(chain_x),
};

// Commands of the base ado library that users abbreviate; the ado-file
// lookup runs them under their full names. Rows as in the chains: the
// version condition decides (rename is a built-in below 12).
constexpr CmdRow ado_library_rows[] = {
    {"describe", 1, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"label", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"rename", 3, 1200, VER_ANY_BELOW, nullptr, 0, false},
    {"regress", 3, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"logit", 5, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"probit", 6, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"predict", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
    {"test", 4, VER_ANY_MIN, VER_ANY_BELOW, nullptr, 0, false},
};

}  // namespace

CmdChain cmd_chain_ado_library()
{
    return chain(ado_library_rows);
}

CmdChain cmd_chain_full(unsigned char c)
{
    if (c == '_')
        return chain(chain_underscore);
    if (c >= 'a' && c <= 'x')
        return full_letters[c - 'a'];
    return no_chain;
}

CmdChain cmd_chain_reduced(unsigned char c)
{
    switch (c) {
    case '_': return chain(reduced_underscore);
    case 'b': return chain(reduced_b);
    case 'c': return chain(reduced_c);
    case 'e': return chain(reduced_e);
    case 'f': return chain(reduced_f);
    case 'i': return chain(reduced_i);
    case 'n': return chain(reduced_n);
    case 'q': return chain(reduced_q);
    case 't': return chain(reduced_t);
    case 'v': return chain(reduced_v);
    case 'w': return chain(reduced_w);
    default: return no_chain;
    }
}
