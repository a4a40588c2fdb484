// The strict reader of the shared record's JSON text.
#pragma once

#include <optional>
#include <string_view>

#include "shared_signin/shared_record.h"

namespace orvik::shared_signin {

// The record in either accepted form, its fields as written (validity not yet checked); none when
// the text is no such record.
std::optional<SharedRecord> read_record_json(std::string_view text);

}  // namespace orvik::shared_signin
