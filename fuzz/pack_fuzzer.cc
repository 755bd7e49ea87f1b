// The pack parser and the rules: any bytes as a pack, checked whole (with
// the same bytes as its guide every other time, so the guide's rules run
// too). Nothing crashes; every finding has a place and a message a terminal
// can print as it is; and a pack that checks without errors writes back as
// a pack that reads the same and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bank/pack_check.h"
#include "bank/pack_text.h"
#include "console/cp437.h"

namespace {

// Valid UTF-8 with no control character.
bool printable(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> cp = zarn::decodeUtf8(text, &pos);
    if (!cp || *cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp <= 0x9F)) return false;
  }
  return true;
}

bool sameBank(const zarn::QuestionBank& a, const zarn::QuestionBank& b) {
  if (a.size() != b.size()) return false;
  const zarn::BankHeader& x = a.header;
  const zarn::BankHeader& y = b.header;
  if (x.title != y.title || x.author != y.author || x.licence != y.licence || x.id != y.id ||
      x.description != y.description || x.language != y.language)
    return false;
  for (int n = 1; n <= a.size(); ++n) {
    const zarn::QuestionEntry& e = a.entry(n);
    const zarn::QuestionEntry& f = b.entry(n);
    if (e.category_heading != f.category_heading || e.question_lines != f.question_lines ||
        e.answers != f.answers || e.explanation_lines != f.explanation_lines)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zarn::RuleOptions options;
  if (size % 2 == 1) options.guide = text;
  const zarn::CheckedPack checked = zarn::checkPack(text, options);
  if (checked.findings.total() < static_cast<int>(checked.findings.kept.size())) std::abort();
  for (const zarn::Finding& f : checked.findings.kept) {
    if (f.line < 1 || f.column < 1 || f.message.empty() || !printable(f.message)) std::abort();
  }
  if (!checked.playable()) return 0;
  if (checked.bank.size() < 1 || checked.bank.size() > zarn::kMostEntries) std::abort();
  const std::string written = zarn::writePack(checked.bank);
  const zarn::ParsedPack back = zarn::parsePack(written);
  if (back.findings.errors != 0 || !sameBank(back.bank, checked.bank)) std::abort();
  if (zarn::writePack(back.bank) != written) std::abort();
  return 0;
}
