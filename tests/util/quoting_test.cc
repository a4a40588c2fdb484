#include "util/quoting.h"

#include <gtest/gtest.h>

#include <string>

#include "node.h"

namespace orvik {
namespace {

using namespace std::string_literals;

// The value a JavaScript engine reads from `literal`, as hexadecimal UTF-8; or node's complaint.
std::string evaluated_in_node(const std::string& literal) {
  auto run =
      testing::run_node("process.stdout.write(Buffer.from(" + literal + ", 'utf8').toString('hex'));\n");
  return run.exit_status == 0 ? run.output : "node failed on " + literal;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
  return text;
}

struct LiteralCase {
  std::string name;
  std::string text;
  std::string value;  // what the literal must evaluate to; the text itself when empty
};

void PrintTo(const LiteralCase& literal_case, std::ostream* out) { *out << literal_case.name; }

std::string case_name(const ::testing::TestParamInfo<LiteralCase>& info) { return info.param.name; }

const auto literal_cases = ::testing::Values(
    LiteralCase{"Empty", "", ""}, LiteralCase{"DoubleQuote", "say \"hi\"", ""},
    LiteralCase{"Backslash", "a\\b\\", ""}, LiteralCase{"SingleQuote", "it's", ""},
    LiteralCase{"LineBreaks", "a\nb\r\nc\td", ""}, LiteralCase{"Nul", "a\0b"s, ""},
    // Followed by a digit, a NUL written as backslash-zero would read as an octal escape.
    LiteralCase{"NulThenDigit",
                "\0"
                "1\0"
                "8\0"
                "0"s,
                ""},
    LiteralCase{"Persian", "\u06a9\u0648\u0631\u0648\u0650\u0644", ""},  // holds U+0650, a combining mark
    LiteralCase{"LoneMark", "\u0301x", ""}, LiteralCase{"Controls", "\x01\x1f\x7f\u0085", ""},
    LiteralCase{"FormatCharacters", "a\u200bb\ufeffc\u2028d", ""}, LiteralCase{"Emoji", "\U0001F4E1", ""},
    LiteralCase{"ScriptEnd", "</script><!--", ""},
    LiteralCase{"AddressWithQuery", "https://panel.example/app/work?standalone=1&sv=9.11.0.12", ""},
    LiteralCase{"NotUtf8", "a\xff", "a\uFFFD"});

class ScriptString : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptString, EvaluatesToExactlyTheText) {
  const auto& param = GetParam();
  const std::string literal = quote_script_string(param.text);
  EXPECT_EQ(evaluated_in_node(literal), hex(param.value.empty() ? param.text : param.value)) << literal;
  EXPECT_EQ(literal.find('\n'), std::string::npos) << "one line: " << literal;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptString, literal_cases, case_name);

TEST(ScriptString, WritesEscapesAsSpecifiedAndLeavesPrintableTextAlone) {
  EXPECT_EQ(quote_script_string(""), "\"\"");
  EXPECT_EQ(quote_script_string("\"\\\t\r\n'"), R"("\"\\\t\r\n'")");
  EXPECT_EQ(quote_script_string("a\0b"s), R"("a\0b")");
  EXPECT_EQ(quote_script_string("\0"
                                "7"s),
            R"("\x007")");
  EXPECT_EQ(quote_script_string("\u06a9\u0648\u0631\u0648\u0650\u0644"),
            "\"\u06a9\u0648\u0631\u0648\\u{650}\u0644\"");
  EXPECT_EQ(quote_script_string("\x01\u200b"), R"("\u{1}\u{200b}")");
  EXPECT_EQ(quote_script_string("\u0627\u0648\u0631\u0648\u06cc\u06a9 \U0001F4E1"),
            "\"\u0627\u0648\u0631\u0648\u06cc\u06a9 \U0001F4E1\"");
}

class RetryAddress : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(RetryAddress, EvaluatesToExactlyTheAddressAndCannotCloseTheScript) {
  const auto& param = GetParam();
  const std::string literal = quote_retry_address(param.text);
  EXPECT_EQ(evaluated_in_node(literal), hex(param.value.empty() ? param.text : param.value)) << literal;
  // An HTML parser ends a script element at "</script" and reacts to "<!--"; neither can appear.
  EXPECT_EQ(literal.find('<'), std::string::npos) << literal;
  EXPECT_EQ(literal.find('\n'), std::string::npos) << literal;
}

INSTANTIATE_TEST_SUITE_P(Cases, RetryAddress, literal_cases, case_name);

TEST(RetryAddress, KeepsAmpersandsAndEscapesOnlyWhatItMust) {
  EXPECT_EQ(quote_retry_address("https://panel.example/app/work?standalone=1&sv=9.11.0.12"),
            "\"https://panel.example/app/work?standalone=1&sv=9.11.0.12\"");
  EXPECT_EQ(quote_retry_address("https://h/?q=</script>"), R"("https://h/?q=\u{3c}/script>")");
  EXPECT_EQ(quote_retry_address("\u0650\"\\\x01"), "\"\u0650\\\"\\\\\\u{1}\"");
}

struct HtmlCase {
  std::string_view text;
  std::string_view escaped;
};

class HtmlText : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlText, EscapesTheFourCharacters) { EXPECT_EQ(escape_html(GetParam().text), GetParam().escaped); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlText,
    ::testing::Values(HtmlCase{"", ""}, HtmlCase{"Quorvel", "Quorvel"},
                      HtmlCase{"<b>&\"x\"</b>", "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
                      // Ampersands first: a reference in the text is escaped once, not twice.
                      HtmlCase{"&lt;&amp;", "&amp;lt;&amp;amp;"}, HtmlCase{"it's", "it's"},
                      HtmlCase{"\u06a9\u0648\u0631\u0648\u0650\u0644 \u00b7 error -2",
                               "\u06a9\u0648\u0631\u0648\u0650\u0644 \u00b7 error -2"}));

}  // namespace
}  // namespace orvik
