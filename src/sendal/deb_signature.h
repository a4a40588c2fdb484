// The debsigs "origin" signature of a .deb.
//
// The archive must hold "debian-binary", "control.tar[.*]" and "data.tar[.*]" first and in that
// order, and "_gpgorigin" as its only other member, each once: dpkg reads the first three, so
// anything else would be bytes the signature does not cover. "_gpgorigin" is a detached OpenPGP
// signature over the three members' contents, concatenated in archive order.
#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "sendal/ar_archive.h"
#include "sendal/installer_keys.h"
#include "sendal/signature_refusal.h"

namespace orvik::sendal {

// The "_gpgorigin" member of an archive whose members follow the rule above; no_signature for the
// three signed members alone, does_not_verify for anything else.
std::expected<ArMember, Refusal> deb_origin_member(const std::vector<ArMember>& members);

Verdict verify_deb_signature(const std::filesystem::path& file, const InstallerKeys& keys);

}  // namespace orvik::sendal
