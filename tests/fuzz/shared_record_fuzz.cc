// The strict reader of the shared sign-in record, which other programs of the suite write: a
// record it accepts is valid, and writes and reads back equal.
#include "fuzz_support.h"
#include "record_reader.h"
#include "shared_signin/shared_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  using shared_signin::SharedRecord;
  const std::string_view text = fuzz::as_text(data, size);
  (void)shared_signin::read_record_json(text);
  auto record = SharedRecord::from_json(text);
  if (!record) return 0;
  fuzz::require(record->is_valid(), "only valid records are read");
  auto back = SharedRecord::from_json(record->to_json());
  fuzz::require(back && back->v == record->v && back->user_id == record->user_id &&
                    back->refresh_token == record->refresh_token && back->updated_at == record->updated_at,
                "a record writes and reads back equal");
  return 0;
}
