#include "bank/pack_check.h"

#include <utility>

#include "bank/pack_text.h"

namespace zarn {

CheckedPack checkPack(std::string_view text, const RuleOptions& options) {
  ParsedPack parsed = parsePack(text);
  CheckedPack checked{std::move(parsed.bank), std::move(parsed.findings)};
  checkRules(checked.bank, parsed.places, options, checked.findings);
  checked.findings.sort();
  return checked;
}

}  // namespace zarn
