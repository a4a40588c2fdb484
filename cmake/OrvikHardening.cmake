# Debian's hardening for every optimised build, as `DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags` gives it on Debian 12: fortified libc calls, stack protectors, format checks,
# a read-only relocation table bound at start-up, and a position-independent program. The
# sanitizer and fuzz builds keep flags of their own.

set(ORVIK_HARDENED_CONFIGS Release RelWithDebInfo MinSizeRel)
if(ORVIK_SANITIZE OR ORVIK_FUZZ)
  set(ORVIK_HARDENED OFF)
elseif(CMAKE_BUILD_TYPE IN_LIST ORVIK_HARDENED_CONFIGS)
  set(ORVIK_HARDENED ON)
else()
  set(ORVIK_HARDENED OFF)
endif()

if(ORVIK_HARDENED)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
endif()
