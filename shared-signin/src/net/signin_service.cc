/*
 * Fills the service's origin and CA file from the build settings.
 */
#include "shared_signin/net/signin_service.h"

#include <orvik/build_settings.h>

namespace orvik::shared_signin {

SigninService compiled_signin_service() { return {build::service_origin, build::test_ca_file}; }

}  // namespace orvik::shared_signin
