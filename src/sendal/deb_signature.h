// The debsigs "origin" signature of a .deb.
//
// The archive must hold "debian-binary", "control.tar[.*]" and "data.tar[.*]" first and in that
// order, and "_gpgorigin" as its only other member, each once: dpkg reads the first three, so
// anything else would be bytes the signature does not cover. "_gpgorigin" is a detached OpenPGP
// signature over the three members' contents, concatenated in archive order.
#pragma once

#include <filesystem>

#include "sendal/installer_keys.h"
#include "sendal/signature_refusal.h"

namespace orvik::sendal {

Verdict verify_deb_signature(const std::filesystem::path& file, const InstallerKeys& keys);

}  // namespace orvik::sendal
