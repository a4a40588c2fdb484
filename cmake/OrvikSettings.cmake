# Build settings of the shell, compiled into the generated header <orvik/build_settings.h>.
# There is no run-time switch for any of them: where tokens are sent is fixed by the build.

set(ORVIK_EDITION "work" CACHE STRING
  "Edition: work, remote-desktop, file-manager, terminal, system-monitor, pc-optimizer, security-suite")
set_property(CACHE ORVIK_EDITION PROPERTY STRINGS
  work remote-desktop file-manager terminal system-monitor pc-optimizer security-suite)

set(ORVIK_SERVICE_ORIGIN "https://panel.orvik.example" CACHE STRING
  "Origin of the maker's web service (https, no trailing slash)")
set(ORVIK_MAKER_DOMAIN "orvik.example" CACHE STRING "The maker's domain (its sub-domains may call commands)")
set(ORVIK_SIBLING_HOST "tavo.orvik.example" CACHE STRING "Host of the sibling product's pages")
set(ORVIK_CREDENTIAL_SERVICE "orvik.example" CACHE STRING "Service name of the shared sign-in credential")
set(ORVIK_INSTALLER_PUBLISHER "Orvik Ltd." CACHE STRING "Publisher named in installer signatures")
set(ORVIK_PACKAGE_DESCRIPTION "" CACHE STRING "One-line package description (empty: derived from the edition)")
set(ORVIK_COPYRIGHT "Copyright (C) Orvik Ltd." CACHE STRING "The maker's copyright notice")

# Identity; empty values take the defaults of the edition.
set(ORVIK_PRODUCT_NAME "" CACHE STRING "Product name (default Orvik-<edition>)")
set(ORVIK_IDENTIFIER "" CACHE STRING "Bundle identifier (default io.orvik.desktop.<edition>)")
set(ORVIK_PACKAGE_NAME "" CACHE STRING "Package name (default orvik_<edition with _>)")
set(ORVIK_DISPLAY_NAME "Quorvel" CACHE STRING "Display name")
set(ORVIK_DISPLAY_NAME_FA "کوروِل" CACHE STRING "Display name when the interface language is Persian")

# The security suite: where quarantined files' copies go, and the signature mirror it checks.
set(ORVIK_QUARANTINE_DIR "/media/user/space/orvik_data/moved-aside/security-quarantine" CACHE STRING
  "Folder for the copies of quarantined files (absolute, not /)")
set(ORVIK_SIGNATURE_MIRROR "" CACHE STRING "Signature mirror address (https; empty: the service origin's /clamav)")

# Installer signature key material (empty: installers are refused as unverifiable).
set(ORVIK_OPENPGP_KEYRING "" CACHE FILEPATH "Binary OpenPGP keyring of the installer publisher (absolute path)")
set(ORVIK_OPENPGP_FINGERPRINTS "" CACHE STRING "Accepted primary-key fingerprints, separated by ;")
set(ORVIK_AUTHENTICODE_CA "" CACHE FILEPATH "CA file for Authenticode installers")
set(ORVIK_AUTHENTICODE_LEAF_SHA256 "" CACHE STRING "SHA-256 of the Authenticode signer's certificate")

# Test builds only: a CA that the local test service's certificate chains to. Release builds
# leave it empty and trust only the system's authorities.
set(ORVIK_TEST_CA_FILE "" CACHE FILEPATH "Extra trusted CA for a local test service (never in releases)")
set(ORVIK_TEST_CERTIFICATE_FILE "" CACHE FILEPATH
  "The local test service's server certificate, which web views trust on 127.0.0.1 (never in releases)")

set(_orvik_editions work remote-desktop file-manager terminal system-monitor pc-optimizer security-suite)
if(NOT ORVIK_EDITION IN_LIST _orvik_editions)
  message(FATAL_ERROR "ORVIK_EDITION must be one of: ${_orvik_editions}")
endif()
# The origin is compared with what pages report as location.origin, so it must be exactly one.
if(NOT ORVIK_SERVICE_ORIGIN MATCHES "^https://[a-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "ORVIK_SERVICE_ORIGIN must read https://host[:port], in lower case, with no path")
endif()

# An empty or relative folder would put the copies at "/" followed by the name, or in whatever
# folder the program happens to run in.
if(NOT IS_ABSOLUTE "${ORVIK_QUARANTINE_DIR}" OR ORVIK_QUARANTINE_DIR MATCHES "^/+$")
  message(FATAL_ERROR "ORVIK_QUARANTINE_DIR must be an absolute folder other than /")
endif()
if(ORVIK_SIGNATURE_MIRROR STREQUAL "")
  set(ORVIK_SIGNATURE_MIRROR_RESOLVED "${ORVIK_SERVICE_ORIGIN}/clamav")
else()
  set(ORVIK_SIGNATURE_MIRROR_RESOLVED "${ORVIK_SIGNATURE_MIRROR}")
endif()
if(NOT ORVIK_SIGNATURE_MIRROR_RESOLVED MATCHES "^https://[^ ]+$")
  message(FATAL_ERROR "ORVIK_SIGNATURE_MIRROR must be an https address")
endif()
# One program per edition, so that editions install side by side.
set(ORVIK_PROGRAM_NAME "orvik-${ORVIK_EDITION}")

# How a desktop tells the editions apart: the job each does (GenericName), where its menu puts
# it (freedesktop's registered Categories) and the words a search finds it by. Commas stand for
# the entry's ";", which CMake would read as a list separator.
# edition | GenericName | Categories | Keywords
set(_orvik_desktop_kinds
  "work|Work Panel|Network|panel,work,suite"
  "remote-desktop|Remote Desktop|Network,RemoteAccess|remote,desktop,screen,support"
  "file-manager|File Manager|System,FileManager|files,folders,browser,copy,trash"
  "terminal|Terminal|System,TerminalEmulator|shell,prompt,command,console"
  "system-monitor|System Monitor|System,Monitor|processes,tasks,services,cpu,memory"
  "pc-optimizer|PC Optimizer|System,Utility|clean,junk,startup,disk"
  "security-suite|Security Suite|System,Security|antivirus,scan,quarantine,firewall")
foreach(_kind ${_orvik_desktop_kinds})
  string(REPLACE "," "\\;" _kind "${_kind}")
  string(REPLACE "|" ";" _fields "${_kind}")
  list(GET _fields 0 _edition)
  if(_edition STREQUAL ORVIK_EDITION)
    list(GET _fields 1 ORVIK_DESKTOP_GENERIC_NAME)
    list(GET _fields 2 ORVIK_DESKTOP_CATEGORIES)
    list(GET _fields 3 ORVIK_DESKTOP_KEYWORDS)
    set(ORVIK_DESKTOP_CATEGORIES "${ORVIK_DESKTOP_CATEGORIES};")
    set(ORVIK_DESKTOP_KEYWORDS "${ORVIK_DESKTOP_KEYWORDS};")
  endif()
endforeach()

set(ORVIK_VERSION "9.11.0")
set(ORVIK_BUILD_VERSION "9.11.0.12")
set(ORVIK_PANEL_URL "${ORVIK_SERVICE_ORIGIN}/app/${ORVIK_EDITION}?standalone=1&sv=${ORVIK_BUILD_VERSION}")
# The build prepares the frontend folder (the four embedded files) from assets/ and icons/.
set(ORVIK_FRONTEND_DIR "${PROJECT_BINARY_DIR}/frontend")
set(ORVIK_ICONS_DIR "${PROJECT_SOURCE_DIR}/icons")
if(ORVIK_PRODUCT_NAME STREQUAL "")
  set(ORVIK_PRODUCT_NAME_RESOLVED "Orvik-${ORVIK_EDITION}")
else()
  set(ORVIK_PRODUCT_NAME_RESOLVED "${ORVIK_PRODUCT_NAME}")
endif()
if(ORVIK_IDENTIFIER STREQUAL "")
  set(ORVIK_IDENTIFIER_RESOLVED "io.orvik.desktop.${ORVIK_EDITION}")
else()
  set(ORVIK_IDENTIFIER_RESOLVED "${ORVIK_IDENTIFIER}")
endif()
if(ORVIK_PACKAGE_NAME STREQUAL "")
  string(REPLACE "-" "_" _edition_underscored "${ORVIK_EDITION}")
  set(ORVIK_PACKAGE_NAME_RESOLVED "orvik_${_edition_underscored}")
else()
  set(ORVIK_PACKAGE_NAME_RESOLVED "${ORVIK_PACKAGE_NAME}")
endif()
if(ORVIK_PACKAGE_DESCRIPTION STREQUAL "")
  set(ORVIK_PACKAGE_DESCRIPTION_RESOLVED "${ORVIK_PRODUCT_NAME_RESOLVED}: the Orvik desktop shell, ${ORVIK_EDITION} edition")
else()
  set(ORVIK_PACKAGE_DESCRIPTION_RESOLVED "${ORVIK_PACKAGE_DESCRIPTION}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/src/config/build_settings.h.in
  ${PROJECT_BINARY_DIR}/generated/orvik/build_settings.h @ONLY)
add_library(orvik_build_settings INTERFACE)
target_include_directories(orvik_build_settings INTERFACE ${PROJECT_BINARY_DIR}/generated)
