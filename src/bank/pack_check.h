// The whole check of a pack, as the game runs it on a pack before playing
// it and zarnovelle-pack runs it for the pack's author: the text read
// (pack_text.h), then the rules over the bank (pack_rules.h).
#pragma once

#include <string_view>

#include "bank/finding.h"
#include "bank/pack_rules.h"
#include "bank/question_bank.h"

namespace zarn {

struct CheckedPack {
  QuestionBank bank;
  Findings findings;  // in the order of their places

  // No errors: the game can play it (warnings do not stop it).
  bool playable() const { return findings.errors == 0; }
};

// Reads `text` as a pack and checks it. Never throws on any bytes; linear
// in their size, bounded at kMostPackBytes.
CheckedPack checkPack(std::string_view text, const RuleOptions& options = {});

}  // namespace zarn
