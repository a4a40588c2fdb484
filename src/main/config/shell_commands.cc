#include "main/config/shell_commands.h"

namespace orvik::config {
namespace {

constexpr std::string_view names[] = {
    // file manager
    "fm_copy",
    "fm_list",
    "fm_mkdir",
    "fm_move",
    "fm_new_file",
    "fm_open",
    "fm_preview",
    "fm_props",
    "fm_rename",
    "fm_roots",
    "fm_search",
    "fm_trash",
    // sibling browser (no handler)
    "tavo_devtools",
    "tavo_private_window",
    "tavo_set_options",
    // splash gate and readiness
    "orvik_app_ready",
    "orvik_gate_open",
    "orvik_gate_show",
    // windows
    "orvik_open_app_window",
    "orvik_open_window",
    "orvik_window_ctl",
    // catalogue
    "orvik_sendal_begin",
    "orvik_sendal_cancel",
    "orvik_sendal_chunk",
    "orvik_sendal_install",
    "orvik_sendal_installed",
    "orvik_sendal_launch",
    // remote desktop
    "orvik_rd_info",
    "orvik_rd_new_password",
    "orvik_rd_set_password",
    "orvik_rd_start",
    // shared sign-in
    "orvik_signin_forget",
    "orvik_signin_forget_here",
    "orvik_signin_mint",
    "orvik_signin_share",
    "orvik_signin_state",
    // self-update
    "orvik_update_begin",
    "orvik_update_chunk",
    "orvik_update_install",
    // terminal
    "pty_kill",
    "pty_resize",
    "pty_shells",
    "pty_spawn",
    "pty_write",
    // system monitor
    "sysmon_app_windows",
    "sysmon_gpus",
    "sysmon_kill",
    "sysmon_priority",
    "sysmon_processes",
    "sysmon_run",
    "sysmon_services",
    "sysmon_snapshot",
    "sysmon_startup",
    // speech
    "tts_available",
    "tts_speak",
    "tts_stop",
    // PC optimizer
    "opt_clean",
    "opt_disk_usage",
    "opt_scan_junk",
    "opt_services",
    "opt_startup",
    // security suite
    "av_quarantine",
    "av_quarantine_delete",
    "av_quarantine_list",
    "av_quarantine_restore",
    "av_scan",
    "av_update",
    "download_check",
    "exclusion_add",
    "exclusion_remove",
    "exclusions",
    "fw_rules",
    "fw_set_rule",
    "history",
    "net_inspect",
    "rt_protect",
    "schedule",
    "schedule_add",
    "schedule_remove",
    "shield_add",
    "shield_folders",
    "shield_remove",
    "status",
    "usb_scan",
};

}  // namespace

std::span<const std::string_view> shell_command_names() { return names; }

}  // namespace orvik::config
