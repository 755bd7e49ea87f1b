#include "bank/import_opentdb.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bank/import_text.h"
#include "console/cp437.h"

namespace zarn {
namespace {

using Json = nlohmann::json;

// The named entities of HTML 4, and &apos;, sorted by name.
struct Entity {
  std::string_view name;
  char32_t cp;
};
constexpr Entity kEntities[] = {
    {"AElig", 0x00C6},   {"Aacute", 0x00C1},  {"Acirc", 0x00C2},    {"Agrave", 0x00C0},
    {"Alpha", 0x0391},   {"Aring", 0x00C5},   {"Atilde", 0x00C3},   {"Auml", 0x00C4},
    {"Beta", 0x0392},    {"Ccedil", 0x00C7},  {"Chi", 0x03A7},      {"Dagger", 0x2021},
    {"Delta", 0x0394},   {"ETH", 0x00D0},     {"Eacute", 0x00C9},   {"Ecirc", 0x00CA},
    {"Egrave", 0x00C8},  {"Epsilon", 0x0395}, {"Eta", 0x0397},      {"Euml", 0x00CB},
    {"Gamma", 0x0393},   {"Iacute", 0x00CD},  {"Icirc", 0x00CE},    {"Igrave", 0x00CC},
    {"Iota", 0x0399},    {"Iuml", 0x00CF},    {"Kappa", 0x039A},    {"Lambda", 0x039B},
    {"Mu", 0x039C},      {"Ntilde", 0x00D1},  {"Nu", 0x039D},       {"OElig", 0x0152},
    {"Oacute", 0x00D3},  {"Ocirc", 0x00D4},   {"Ograve", 0x00D2},   {"Omega", 0x03A9},
    {"Omicron", 0x039F}, {"Oslash", 0x00D8},  {"Otilde", 0x00D5},   {"Ouml", 0x00D6},
    {"Phi", 0x03A6},     {"Pi", 0x03A0},      {"Prime", 0x2033},    {"Psi", 0x03A8},
    {"Rho", 0x03A1},     {"Scaron", 0x0160},  {"Sigma", 0x03A3},    {"THORN", 0x00DE},
    {"Tau", 0x03A4},     {"Theta", 0x0398},   {"Uacute", 0x00DA},   {"Ucirc", 0x00DB},
    {"Ugrave", 0x00D9},  {"Upsilon", 0x03A5}, {"Uuml", 0x00DC},     {"Xi", 0x039E},
    {"Yacute", 0x00DD},  {"Yuml", 0x0178},    {"Zeta", 0x0396},     {"aacute", 0x00E1},
    {"acirc", 0x00E2},   {"acute", 0x00B4},   {"aelig", 0x00E6},    {"agrave", 0x00E0},
    {"alefsym", 0x2135}, {"alpha", 0x03B1},   {"amp", 0x0026},      {"and", 0x2227},
    {"ang", 0x2220},     {"apos", 0x0027},    {"aring", 0x00E5},    {"asymp", 0x2248},
    {"atilde", 0x00E3},  {"auml", 0x00E4},    {"bdquo", 0x201E},    {"beta", 0x03B2},
    {"brvbar", 0x00A6},  {"bull", 0x2022},    {"cap", 0x2229},      {"ccedil", 0x00E7},
    {"cedil", 0x00B8},   {"cent", 0x00A2},    {"chi", 0x03C7},      {"circ", 0x02C6},
    {"clubs", 0x2663},   {"cong", 0x2245},    {"copy", 0x00A9},     {"crarr", 0x21B5},
    {"cup", 0x222A},     {"curren", 0x00A4},  {"dArr", 0x21D3},     {"dagger", 0x2020},
    {"darr", 0x2193},    {"deg", 0x00B0},     {"delta", 0x03B4},    {"diams", 0x2666},
    {"divide", 0x00F7},  {"eacute", 0x00E9},  {"ecirc", 0x00EA},    {"egrave", 0x00E8},
    {"empty", 0x2205},   {"emsp", 0x2003},    {"ensp", 0x2002},     {"epsilon", 0x03B5},
    {"equiv", 0x2261},   {"eta", 0x03B7},     {"eth", 0x00F0},      {"euml", 0x00EB},
    {"euro", 0x20AC},    {"exist", 0x2203},   {"fnof", 0x0192},     {"forall", 0x2200},
    {"frac12", 0x00BD},  {"frac14", 0x00BC},  {"frac34", 0x00BE},   {"frasl", 0x2044},
    {"gamma", 0x03B3},   {"ge", 0x2265},      {"gt", 0x003E},       {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665},  {"hellip", 0x2026},   {"iacute", 0x00ED},
    {"icirc", 0x00EE},   {"iexcl", 0x00A1},   {"igrave", 0x00EC},   {"image", 0x2111},
    {"infin", 0x221E},   {"int", 0x222B},     {"iota", 0x03B9},     {"iquest", 0x00BF},
    {"isin", 0x2208},    {"iuml", 0x00EF},    {"kappa", 0x03BA},    {"lArr", 0x21D0},
    {"lambda", 0x03BB},  {"lang", 0x2329},    {"laquo", 0x00AB},    {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},   {"le", 0x2264},       {"lfloor", 0x230A},
    {"lowast", 0x2217},  {"loz", 0x25CA},     {"lrm", 0x200E},      {"lsaquo", 0x2039},
    {"lsquo", 0x2018},   {"lt", 0x003C},      {"macr", 0x00AF},     {"mdash", 0x2014},
    {"micro", 0x00B5},   {"middot", 0x00B7},  {"minus", 0x2212},    {"mu", 0x03BC},
    {"nabla", 0x2207},   {"nbsp", 0x00A0},    {"ndash", 0x2013},    {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0x00AC},     {"notin", 0x2209},    {"nsub", 0x2284},
    {"ntilde", 0x00F1},  {"nu", 0x03BD},      {"oacute", 0x00F3},   {"ocirc", 0x00F4},
    {"oelig", 0x0153},   {"ograve", 0x00F2},  {"oline", 0x203E},    {"omega", 0x03C9},
    {"omicron", 0x03BF}, {"oplus", 0x2295},   {"or", 0x2228},       {"ordf", 0x00AA},
    {"ordm", 0x00BA},    {"oslash", 0x00F8},  {"otilde", 0x00F5},   {"otimes", 0x2297},
    {"ouml", 0x00F6},    {"para", 0x00B6},    {"part", 0x2202},     {"permil", 0x2030},
    {"perp", 0x22A5},    {"phi", 0x03C6},     {"pi", 0x03C0},       {"piv", 0x03D6},
    {"plusmn", 0x00B1},  {"pound", 0x00A3},   {"prime", 0x2032},    {"prod", 0x220F},
    {"prop", 0x221D},    {"psi", 0x03C8},     {"quot", 0x0022},     {"rArr", 0x21D2},
    {"radic", 0x221A},   {"rang", 0x232A},    {"raquo", 0x00BB},    {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},   {"real", 0x211C},     {"reg", 0x00AE},
    {"rfloor", 0x230B},  {"rho", 0x03C1},     {"rlm", 0x200F},      {"rsaquo", 0x203A},
    {"rsquo", 0x2019},   {"sbquo", 0x201A},   {"scaron", 0x0161},   {"sdot", 0x22C5},
    {"sect", 0x00A7},    {"shy", 0x00AD},     {"sigma", 0x03C3},    {"sigmaf", 0x03C2},
    {"sim", 0x223C},     {"spades", 0x2660},  {"sub", 0x2282},      {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},     {"sup1", 0x00B9},     {"sup2", 0x00B2},
    {"sup3", 0x00B3},    {"supe", 0x2287},    {"szlig", 0x00DF},    {"tau", 0x03C4},
    {"there4", 0x2234},  {"theta", 0x03B8},   {"thetasym", 0x03D1}, {"thinsp", 0x2009},
    {"thorn", 0x00FE},   {"tilde", 0x02DC},   {"times", 0x00D7},    {"trade", 0x2122},
    {"uArr", 0x21D1},    {"uacute", 0x00FA},  {"uarr", 0x2191},     {"ucirc", 0x00FB},
    {"ugrave", 0x00F9},  {"uml", 0x00A8},     {"upsih", 0x03D2},    {"upsilon", 0x03C5},
    {"uuml", 0x00FC},    {"weierp", 0x2118},  {"xi", 0x03BE},       {"yacute", 0x00FD},
    {"yen", 0x00A5},     {"yuml", 0x00FF},    {"zeta", 0x03B6},     {"zwj", 0x200D},
    {"zwnj", 0x200C},
};
static_assert(std::is_sorted(std::begin(kEntities), std::end(kEntities),
                             [](const Entity& a, const Entity& b) { return a.name < b.name; }));

// What each response_code means, as the API documents it.
std::string responseCodeMeaning(long long code) {
  switch (code) {
    case 1:
      return "no results: the database has too few questions for the request";
    case 2:
      return "invalid parameter: the request's arguments are not valid";
    case 3:
      return "token not found: the session token does not exist";
    case 4:
      return "token empty: the session has been given every question; reset the token";
    case 5:
      return "rate limit: too many requests; wait five seconds between them";
    default:
      return "a code the API does not document";
  }
}

// A question as the response holds it, its texts not yet decoded.
struct RawQuestion {
  int entry = 0;
  std::optional<std::string> type;
  std::optional<std::string> category;
  std::optional<std::string> question;
  std::optional<std::string> correct;
  std::vector<std::string> wrong;
  bool has_wrong = false;
  std::string fault;  // why the question cannot be read, or ""
};

// Takes what a response holds from nlohmann/json's events: depth 1 is the
// response object, 2 its "results" list, 3 a question, 4 its
// "incorrect_answers". Everything else is passed over.
class ResponseReader {
 public:
  bool null() { return value(Value::Other); }
  bool boolean(bool) { return value(Value::Other); }
  bool number_integer(Json::number_integer_t n) { return value(Value::Number, nullptr, n); }
  bool number_unsigned(Json::number_unsigned_t n) {
    return value(Value::Number, nullptr, n > 1000000 ? 1000000 : static_cast<long long>(n));
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return value(Value::Other); }
  bool string(Json::string_t& s) { return value(Value::Text, &s); }
  bool binary(Json::binary_t&) { return value(Value::Other); }
  bool start_object(std::size_t) { return open(Value::Object); }
  bool start_array(std::size_t) { return open(Value::Array); }
  bool key(Json::string_t& k) {
    if (depth_ < static_cast<int>(keys_.size())) keys_[depth_] = k;
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    syntax_error_ = e.what();
    error_position_ = position;
    return false;
  }

  std::vector<RawQuestion>& questions() { return questions_; }
  bool hasResults() const { return has_results_; }
  const std::optional<long long>& responseCode() const { return code_; }
  // Why the reading stopped, other than bad syntax; "" if it did not.
  const std::string& stop() const { return stop_; }
  const std::string& syntaxError() const { return syntax_error_; }
  size_t errorPosition() const { return error_position_; }

 private:
  enum class Value { Text, Number, Object, Array, Other };

  // A value whose container is at depth_ (0: the value is the whole file).
  bool value(Value v, const std::string* text = nullptr, long long number = 0) {
    switch (depth_) {
      case 0:
        if (v != Value::Object) {
          stop_ =
              "the file is not a response: one is an object, {\"response_code\":0,"
              "\"results\":[...]}";
          return false;
        }
        return true;
      case 1:
        if (keys_[1] == "response_code") code_ = v == Value::Number ? number : -1;
        if (keys_[1] == "results") {
          if (v != Value::Array) {
            stop_ = "the response's \"results\" is not a list";
            return false;
          }
          has_results_ = true;
        }
        return true;
      case 2:
        if (!in_results_) return true;
        questions_.emplace_back();
        questions_.back().entry = static_cast<int>(questions_.size());
        if (v != Value::Object) questions_.back().fault = "it is not an object";
        return true;
      case 3: {
        if (!in_question_) return true;
        RawQuestion& q = questions_.back();
        const std::string& key = keys_[3];
        std::optional<std::string>* field = key == "type"             ? &q.type
                                            : key == "category"       ? &q.category
                                            : key == "question"       ? &q.question
                                            : key == "correct_answer" ? &q.correct
                                                                      : nullptr;
        if (field && v == Value::Text) {
          *field = *text;
        } else if (field) {
          q.fault = "its \"" + key + "\" is not a text";
        } else if (key == "incorrect_answers") {
          if (v == Value::Array) {
            q.has_wrong = true;
            q.wrong.clear();
          } else {
            q.fault = "its \"incorrect_answers\" is not a list";
          }
        }
        return true;
      }
      case 4:
        if (!in_wrong_) return true;
        if (v == Value::Text) {
          questions_.back().wrong.push_back(*text);
        } else {
          questions_.back().fault = "its \"incorrect_answers\" holds something that is not a text";
        }
        return true;
      default:
        return true;
    }
  }

  bool open(Value v) {
    if (!value(v)) return false;
    if (depth_ == 1 && v == Value::Array && keys_[1] == "results") in_results_ = true;
    if (depth_ == 2 && v == Value::Object && in_results_) in_question_ = true;
    if (depth_ == 3 && v == Value::Array && in_question_ && keys_[3] == "incorrect_answers")
      in_wrong_ = true;
    if (++depth_ > kDeepestResponse) {
      stop_ = "the JSON nests deeper than " + std::to_string(kDeepestResponse) +
              " levels; a response needs four";
      return false;
    }
    if (depth_ < static_cast<int>(keys_.size())) keys_[depth_].clear();
    return true;
  }

  bool close() {
    if (depth_ == 4) in_wrong_ = false;
    if (depth_ == 3) in_question_ = false;
    if (depth_ == 2) in_results_ = false;
    --depth_;
    return true;
  }

  int depth_ = 0;
  std::array<std::string, 4> keys_;  // the key being read in the object at each depth
  bool in_results_ = false;
  bool in_question_ = false;
  bool in_wrong_ = false;
  bool has_results_ = false;
  std::optional<long long> code_;
  std::vector<RawQuestion> questions_;
  std::string stop_;
  std::string syntax_error_;
  size_t error_position_ = 0;
};

// --- The three encodings ---------------------------------------------------------

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The bytes `s` stands for, or nullopt when it is not padded base64.
std::optional<std::string> fromBase64(std::string_view s) {
  if (s.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(s.size() / 4 * 3);
  for (size_t i = 0; i < s.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s[i + k];
      if (c == '=' && i + 4 == s.size() && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // text after padding
      v[k] = base64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const uint32_t n = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                       (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `s` is written as URL encoding writes a text: unreserved
// characters, %XX escapes and + (a blank, in the legacy form) only.
bool looksUrlEncoded(std::string_view s, bool* escaped) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size() || hexValue(s[i + 1]) < 0 || hexValue(s[i + 2]) < 0) return false;
      *escaped = true;
      i += 2;
    } else if (c == '+') {
      *escaped = true;
    } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~')) {
      return false;
    }
  }
  return true;
}

std::string fromUrl(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

// `s` with its character references replaced; a reference that names no
// character is kept as written and listed in `unknown`.
std::string fromHtml(std::string_view s, std::vector<std::string>* unknown) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t amp = s.find('&', i);
    out.append(s.substr(i, amp == std::string_view::npos ? s.size() - i : amp - i));
    if (amp == std::string_view::npos) break;
    // The longest name is 8 letters; a numeric one has at most 8 digits.
    const size_t semi = s.substr(amp, 12).find(';');
    std::string_view name =
        semi == std::string_view::npos ? std::string_view() : s.substr(amp + 1, semi - 1);
    // A bare ampersand before a semicolon names nothing.
    const auto name_char = [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (!std::all_of(name.begin() + (name.starts_with('#') ? 1 : 0), name.end(), name_char))
      name = {};
    std::optional<char32_t> cp;
    if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t n = 0;
      bool valid = !digits.empty();
      for (const char c : digits) {
        const int d = hex ? hexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        valid = valid && d >= 0 && n <= 0x10FFFF;
        if (valid) n = n * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      if (valid && n > 0 && n <= 0x10FFFF && !(n >= 0xD800 && n <= 0xDFFF)) cp = n;
    } else if (!name.empty()) {
      const auto* it =
          std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                           [](const Entity& e, std::string_view n) { return e.name < n; });
      if (it != std::end(kEntities) && it->name == name) cp = it->cp;
    }
    if (cp) {
      appendUtf8(out, *cp);
      i = amp + name.size() + 2;
    } else {
      if (!name.empty()) unknown->push_back("&" + std::string(name) + ";");
      out += '&';
      i = amp + 1;
    }
  }
  return out;
}

enum class Encoding { Html, Url, Base64 };

// Every text of the questions, as the response holds them.
template <typename Visit>
void forEachText(const std::vector<RawQuestion>& questions, Visit visit) {
  for (const RawQuestion& q : questions) {
    if (!q.fault.empty()) continue;
    for (const auto* f : {&q.type, &q.category, &q.question, &q.correct})
      if (*f) visit(**f, f == &q.type);
    for (const std::string& w : q.wrong) visit(w, false);
  }
}

// The encoding the texts are in: base64 when every text decodes to UTF-8
// and the types to the API's names, URL encoding when every text is written
// in URL encoding's letters and one has an escape, else HTML.
Encoding encodingOf(const std::vector<RawQuestion>& questions) {
  bool any = false;
  bool base64 = true;
  bool url = true;
  bool escaped = false;
  forEachText(questions, [&](const std::string& s, bool is_type) {
    any = any || !s.empty();
    if (base64) {
      const std::optional<std::string> bytes = fromBase64(s);
      base64 = bytes.has_value();
      for (size_t pos = 0; base64 && pos < bytes->size();)
        base64 = decodeUtf8(*bytes, &pos).has_value();
      if (base64 && is_type) base64 = *bytes == "multiple" || *bytes == "boolean";
    }
    if (url) url = looksUrlEncoded(s, &escaped);
  });
  if (any && base64) return Encoding::Base64;
  if (url && escaped) return Encoding::Url;
  return Encoding::Html;
}

std::string decoded(const std::string& s, Encoding encoding, std::vector<std::string>* unknown) {
  switch (encoding) {
    case Encoding::Base64:
      return fromBase64(s).value_or(s);
    case Encoding::Url:
      return fromUrl(s);
    case Encoding::Html:
      break;
  }
  return fromHtml(s, unknown);
}

// Line and column of a byte of the file: JSON breaks lines with LF.
std::pair<int, int> lineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1;
  int column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

// The library's message without its prefix and place (the finding has it).
std::string syntaxMessage(const std::string& what) {
  std::string_view rest = what;
  const size_t column = rest.find("column ");
  if (column != std::string_view::npos) {
    const size_t colon = rest.find(": ", column);
    if (colon != std::string_view::npos) rest.remove_prefix(colon + 2);
  }
  return "the file is not valid JSON: " + printableText(rest);
}

}  // namespace

void readOpenTdbQuestions(std::string_view bytes, SourceQuestions& out, const QuestionSink& sink) {
  out.labels = {"\"category\"",       "\"question\"",       "\"correct_answer\"",
                "incorrect answer 1", "incorrect answer 2", "incorrect answer 3",
                "the explanation"};
  out.language = "en";
  out.locate = [](const SourceField&, size_t) { return std::pair<int, int>{0, 0}; };
  auto fail = [&out](int line, int column, std::string message) {
    out.findings.push_back({ImportSeverity::Error, line, column, 0, std::move(message)});
    out.failed = true;
  };

  ResponseReader reader;
  const bool parsed = Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &reader,
                                      nlohmann::json::input_format_t::json, true, false);
  if (!reader.syntaxError().empty()) {
    const size_t position = reader.errorPosition();
    const auto [line, column] = lineAndColumn(bytes, position > 0 ? position - 1 : 0);
    fail(line, column, syntaxMessage(reader.syntaxError()));
    return;
  }
  if (!parsed || !reader.stop().empty()) {
    fail(0, 0, reader.stop());
    return;
  }
  if (!reader.hasResults()) {
    fail(0, 0, "the response has no \"results\" list");
    return;
  }

  std::vector<RawQuestion>& raw = reader.questions();
  out.read = static_cast<int>(raw.size());
  if (const auto& code = reader.responseCode(); code && *code != 0) {
    const std::string message =
        "the response's code is " + std::to_string(*code) + ", " + responseCodeMeaning(*code);
    if (raw.empty()) {
      fail(0, 0, message);
      return;
    }
    out.findings.push_back({ImportSeverity::Warning, 0, 0, 0, message});
  }

  const Encoding encoding = encodingOf(raw);
  if (encoding != Encoding::Html) {
    out.findings.push_back({ImportSeverity::Note, 0, 0, 0,
                            encoding == Encoding::Base64
                                ? "the response's texts are in base64: decoded"
                                : "the response's texts are URL-encoded: decoded"});
  }
  auto warn = [&out](int entry, std::string message) {
    out.findings.push_back({ImportSeverity::Warning, 0, 0, entry, std::move(message)});
  };
  for (RawQuestion& q : raw) {
    if (!q.fault.empty()) {
      warn(q.entry, "this question is left out: " + q.fault);
      continue;
    }
    std::vector<std::string> unknown;
    const std::string type = q.type ? decoded(*q.type, encoding, &unknown) : "multiple";
    if (type == "boolean") {
      ++out.true_false;
      continue;
    }
    if (type != "multiple") {
      warn(q.entry, "this question is left out: its type is \"" + printableText(type) +
                        "\", not \"multiple\"");
      continue;
    }
    if (!q.has_wrong || q.wrong.size() != 3) {
      warn(q.entry, "this question is left out: it has " + std::to_string(q.wrong.size()) +
                        " incorrect answers, and a question takes three");
      continue;
    }
    SourceQuestion question;
    question.entry = q.entry;
    auto fill = [&](SourceFieldId id, const std::optional<std::string>& text) {
      if (!text) return;
      SourceField& field = question.field(id);
      field.text = decoded(*text, encoding, &unknown);
      field.present = true;
    };
    fill(SourceFieldId::Category, q.category);
    fill(SourceFieldId::Question, q.question);
    fill(SourceFieldId::Correct, q.correct);
    fill(SourceFieldId::Wrong1, q.wrong[0]);
    fill(SourceFieldId::Wrong2, q.wrong[1]);
    fill(SourceFieldId::Wrong3, q.wrong[2]);
    for (const std::string& ref : unknown) {
      out.findings.push_back(
          {ImportSeverity::Note, 0, 0, q.entry,
           "the reference " + printableText(ref) + " names no character: kept as written"});
    }
    sink(question);
  }
  if (out.true_false > 0) {
    out.findings.push_back(
        {ImportSeverity::Warning, 0, 0, 0,
         std::to_string(out.true_false) +
             (out.true_false == 1 ? " true/false question is" : " true/false questions are") +
             " left out: the board asks four answers"});
  }
}

}  // namespace zarn
