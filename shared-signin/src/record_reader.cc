#include "record_reader.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "util/json.h"

namespace orvik::shared_signin {
namespace {

enum class Field { v, user_id, refresh_token, updated_at, skipped };

Field field_named(std::string_view key) {
  if (key == "v") return Field::v;
  if (key == "user_id") return Field::user_id;
  if (key == "refresh_token") return Field::refresh_token;
  if (key == "updated_at") return Field::updated_at;
  return Field::skipped;
}

constexpr Field array_fields[] = {Field::v, Field::user_id, Field::refresh_token, Field::updated_at};

// Reads the record from SAX events rather than a parsed value: a parsed value keeps only the last
// of two equal keys and turns 1e0 into a number, both of which must make the text invalid here.
class RecordSax : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t value) override { return integer(value, std::nullopt); }
  bool number_unsigned(number_unsigned_t value) override {
    constexpr auto signed_max = static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
    return integer(value <= signed_max ? std::optional<std::int64_t>(value) : std::nullopt, value);
  }
  // Fractions, exponents and integers too large for 64 bits all arrive here.
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t& value) override {
    if (depth_ != 1) return depth_ > 1;
    switch (current_field()) {
      case Field::user_id:
        record_.user_id = value;
        return true;
      case Field::refresh_token:
        record_.refresh_token = value;
        return true;
      case Field::skipped:
        return true;
      default:
        return false;
    }
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Shape::object); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Shape::array); }
  bool end_array() override { return close(); }
  bool key(string_t& key) override {
    if (depth_ != 1) return true;
    if (!keys_.insert(key).second) return false;
    key_field_ = field_named(key);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  std::optional<SharedRecord> result() const {
    if (!finished_) return std::nullopt;
    if (shape_ == Shape::object) {
      for (const char* required : {"v", "user_id", "refresh_token"}) {
        if (!keys_.contains(required)) return std::nullopt;
      }
      return record_;
    }
    if (elements_ < 3 || elements_ > 4) return std::nullopt;
    return record_;
  }

 private:
  enum class Shape { object, array };

  // The field the next value at depth 1 fills; for the array form this also counts the element.
  Field current_field() {
    if (shape_ == Shape::object) return key_field_;
    if (elements_ >= std::size(array_fields)) {
      ++elements_;
      return Field::v;  // any type is wrong past the fourth element
    }
    return array_fields[elements_++];
  }

  // A JSON integer, as it fits a signed and an unsigned 64-bit number.
  bool integer(std::optional<std::int64_t> as_signed, std::optional<std::uint64_t> as_unsigned) {
    if (depth_ != 1) return depth_ > 1;
    switch (current_field()) {
      case Field::v:
        if (!as_unsigned || *as_unsigned > std::numeric_limits<std::uint8_t>::max()) return false;
        record_.v = static_cast<std::uint8_t>(*as_unsigned);
        return true;
      case Field::updated_at:
        if (!as_signed) return false;
        record_.updated_at = *as_signed;
        return true;
      case Field::skipped:
        return true;
      default:
        return false;
    }
  }

  // A value with no place in the record: wrong inside the record's own fields, fine when skipped.
  bool scalar() {
    if (depth_ != 1) return depth_ > 1;
    return current_field() == Field::skipped;
  }

  bool open(Shape shape) {
    if (depth_ == 0) {
      shape_ = shape;
      depth_ = 1;
      return true;
    }
    if (depth_ == 1 && current_field() != Field::skipped) return false;
    ++depth_;
    return true;
  }

  bool close() {
    if (--depth_ == 0) finished_ = true;
    return true;
  }

  SharedRecord record_{.v = 0, .user_id = {}, .refresh_token = {}, .updated_at = 0};
  Shape shape_ = Shape::object;
  std::size_t depth_ = 0;
  std::size_t elements_ = 0;
  Field key_field_ = Field::skipped;
  std::set<std::string> keys_;
  bool finished_ = false;
};

bool starts_with_byte_order_mark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

}  // namespace

std::optional<SharedRecord> read_record_json(std::string_view text) {
  // The JSON library skips a leading byte order mark; for the record it is text before the value.
  if (starts_with_byte_order_mark(text)) return std::nullopt;
  // The parser takes a NUL for the end of the input; here it is text after (or before) the value.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  RecordSax sax;
  if (!Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true, false)) {
    return std::nullopt;
  }
  return sax.result();
}

}  // namespace orvik::shared_signin
