#include "bank/text_words.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn {

namespace {

// Code page 437's letters with both cases: lower, upper.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> kAccentedPairs = {{
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

template <size_t N>
bool inSorted(const std::array<std::string_view, N>& words, std::string_view w) {
  return std::binary_search(words.begin(), words.end(), w);
}

// Sorted, for the binary search.
constexpr std::array<std::string_view, 51> kStopWords = {
    "a",     "an",    "and",   "are",  "as",    "at",   "be",  "by",  "did",  "do",   "does",
    "for",   "from",  "had",   "has",  "have",  "he",   "her", "him", "his",  "how",  "in",
    "into",  "is",    "it",    "its",  "not",   "of",   "on",  "one", "or",   "she",  "so",
    "that",  "the",   "their", "them", "they",  "this", "to",  "was", "were", "what", "when",
    "where", "which", "who",   "whom", "whose", "why",  "with"};

constexpr std::array<std::string_view, 77> kGenericWords = {
    "after", "again", "also", "appear", "appeared", "back",  "became", "become", "before", "came",
    "come",  "done",  "each", "end",    "ended",    "even",  "ever",   "every",  "find",   "first",
    "found", "gave",  "get",  "give",   "goe",      "going", "gone",   "got",    "here",   "just",
    "keep",  "kept",  "knew", "know",   "known",    "last",  "let",    "like",   "made",   "make",
    "many",  "more",  "most", "much",   "never",    "new",   "now",    "old",    "once",   "only",
    "other", "own",   "put",  "said",   "same",     "say",   "see",    "seen",   "stand",  "still",
    "stood", "such",  "take", "taken",  "tell",     "than",  "then",   "there",  "told",   "too",
    "took",  "very",  "want", "well",   "went",     "while", "yet"};

constexpr std::array<std::string_view, 40> kBindingWords = {
    "a",     "an",   "and",  "as",  "at",   "but",   "by",  "did",   "do",    "does",
    "for",   "from", "had",  "has", "her",  "his",   "in",  "into",  "is",    "its",
    "my",    "of",   "on",   "or",  "our",  "that",  "the", "their", "these", "this",
    "those", "to",   "very", "was", "what", "which", "who", "whose", "with",  "your"};

constexpr std::array<std::string_view, 5> kHonorifics = {"brother", "captain", "magister", "mother",
                                                         "sister"};

// Each group's words, sorted. A word may stand in more than one group; there
// are fewer than 64 groups, so that a stem's groups fit in one word of bits.
const std::vector<std::vector<std::string_view>>& meaningGroups() {
  static const std::vector<std::vector<std::string_view>> groups = {
      // voices
      {"echo", "echoed", "murmur", "murmured", "mutter", "muttered", "voice", "voiced", "whisper",
       "whispered", "whispering"},
      // pirates
      {"buccaneer", "contraband", "corsair", "cutlass", "hook", "pirate", "plunder", "smuggle",
       "smuggled", "smuggler", "smuggling"},
      // alone
      {"absence", "absent", "alone", "apart", "lone", "loneliness", "lonely", "lonesome", "only",
       "single", "solitary", "solo"},
      // electricity
      {"battery", "bulb", "cable", "current", "electric", "electrical", "electricity", "fuse",
       "plug", "socket", "spark", "switch", "wire", "wired", "wiring"},
      // promises
      {"keep", "kept", "oath", "pledge", "promise", "promised", "swear", "swore", "sworn", "vow"},
      // royalty
      {"council", "court", "crown", "crowned", "king", "kingdom", "majesty", "monarch",
       "parliament", "prince", "princess", "queen", "reign", "royal", "throne"},
      // birds
      {"beak", "bird", "crane", "egret", "feather", "flight", "flock", "fly", "gull", "heron",
       "nest", "stork", "wing"},
      // clockwork
      {"clock", "clockwork", "cog", "gear", "mechanical", "mechanism", "orrery", "spring", "tick",
       "ticking", "winding", "wound"},
      // the sky
      {"astronomer", "comet", "heaven", "moon", "orrery", "planet", "sky", "star"},
      // maps
      {"atlas", "cartographer", "cartography", "chart", "compass", "map", "mapless"},
      // streets
      {"alley", "avenue", "borough", "district", "lane", "neighbourhood", "quarter", "road", "row",
       "street", "ward"},
      // mirrors
      {"glass", "mirror", "reflect", "reflected", "reflection"},
      // bells
      {"bell", "chime", "peal", "rang", "ring", "ringer", "ringing", "rung", "toll", "tolled"},
      // fire
      {"ash", "blaze", "blazing", "burn", "burned", "burning", "burnt", "cinder", "ember", "fire",
       "flame", "scorch", "scorched", "smoke", "smoking", "soot"},
      // lamps
      {"candle", "lamp", "lamplight", "lamplighter", "lantern", "torch", "wick"},
      // the sea
      {"bay", "beach", "coast", "dock", "harbour", "port", "quay", "sea", "shore", "tide", "wave"},
      // drowning
      {"deep", "drown", "drowned", "drowning", "flood", "flooded", "sank", "sink", "sunk", "sunken",
       "underwater"},
      // boats
      {"barge", "boat", "ferry", "oar", "rowed", "rowing", "sail", "sailed", "sailing", "ship"},
      // sleep
      {"asleep", "awake", "dream", "dreaming", "sleep", "sleeping", "slept", "slumber", "wake",
       "woke"},
      // records
      {"account", "archive", "document", "ledger", "library", "record", "register"},
      // money
      {"bargain", "bet", "bought", "buy", "coin", "cost", "deal", "debt", "fare", "gamble", "money",
       "owe", "paid", "pay", "price", "sell", "sold", "trade", "wager"},
      // family ("mother" and "sister" are left out: they are titles before names too)
      {"aunt", "brother", "daughter", "family", "father", "grandfather", "grandmother", "heir",
       "inherit", "inheritance", "inherited", "orphan", "parent", "son", "uncle", "widow"},
      // fairs
      {"carnival", "celebration", "fair", "feast", "festival", "fete", "parade"},
      // night
      {"dark", "darkness", "dusk", "evening", "gloom", "midnight", "night", "nightfall", "shadow",
       "tonight", "twilight"},
      // death
      {"burial", "buried", "bury", "dead", "death", "die", "died", "dying", "funeral", "grave",
       "killed", "mourn", "mourned", "mourning", "tomb"},
      // endings
      {"close", "closed", "closing", "end", "ended", "ending", "final", "finale", "finish",
       "finished", "last"},
      // cold
      {"cold", "december", "freeze", "frost", "frozen", "ice", "midwinter", "snow", "winter"},
      // tears
      {"grief", "grieve", "sob", "tear", "weep", "weeping", "wept"},
      // smallness
      {"little", "small", "tiny", "wee"},
      // metals
      {"brass", "bronze", "copper", "iron", "metal", "pewter", "steel", "tin"},
      // centuries
      {"century", "hundred"},
      // moths
      {"butterfly", "insect", "moth"},
      // release
      {"freed", "release", "released", "unbound", "unchained", "unleashed"},
  };
  return groups;
}

}  // namespace

namespace {

constexpr ByteClasses makeByteClasses() {
  ByteClasses t{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    t.lower[c] = t.to_upper[c] = c;
    t.letter[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x80 && c <= 0x9A) ||
                  (c >= 0xA0 && c <= 0xA5) || c == 0xE1;
    t.upper[c] = c >= 'A' && c <= 'Z';
    if (t.upper[c]) t.lower[c] = static_cast<unsigned char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') t.to_upper[c] = static_cast<unsigned char>(c - 'a' + 'A');
  }
  for (const auto& [small, capital] : kAccentedPairs) {
    t.upper[capital] = true;
    t.lower[capital] = small;
    t.to_upper[small] = capital;
  }
  return t;
}

}  // namespace

constexpr ByteClasses kByteClasses = makeByteClasses();

std::string lowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
  return out;
}

std::vector<RawWord> rawWords(std::string_view text) {
  std::vector<RawWord> words;
  rawWordsInto(text, &words);
  return words;
}

void rawWordsInto(std::string_view text, std::vector<RawWord>* out) {
  std::vector<RawWord>& words = *out;
  words.clear();
  size_t start = 0;
  size_t length = 0;
  bool broken = true;
  for (size_t i = 0; i <= text.size(); ++i) {
    const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (isAlnumByte(c) || (c == '\'' && length > 0)) {
      if (length == 0) start = i;
      ++length;
      continue;
    }
    if (length > 0) {
      std::string_view word = text.substr(start, length);
      while (word.back() == '\'') word.remove_suffix(1);
      words.push_back(RawWord{word, start, broken});
      length = 0;
      broken = false;
    }
    if (c != ' ') broken = true;
  }
}

std::string stemWord(std::string_view word) {
  std::string w;
  stemWordInto(word, &w);
  return w;
}

void stemWordInto(std::string_view word, std::string* out) {
  std::string& w = *out;
  w.clear();
  for (const char c : word) w += static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
  if (w.ends_with('s') && isStopWord(w)) return;  // "does" and "this" are no plurals
  if (w.ends_with("'s")) w.resize(w.size() - 2);
  if (w.find('\'') != std::string::npos) std::erase(w, '\'');
  if (w.size() > 4 && w.ends_with("ies")) {
    w.resize(w.size() - 3);
    w += 'y';
  } else if (w.ends_with("sses") || w.ends_with("shes") || w.ends_with("ches") ||
             w.ends_with("xes")) {
    w.resize(w.size() - 2);
  } else if (w.size() > 3 && w.ends_with('s') && !w.ends_with("ss") && !w.ends_with("us")) {
    w.resize(w.size() - 1);
  }
}

bool isStopWord(std::string_view stem) { return inSorted(kStopWords, stem); }

std::vector<int> meaningGroupsOf(std::string_view stem) {
  // Every word with its group, sorted by word: one search for any stem.
  static const std::vector<std::pair<std::string_view, int>> words = [] {
    std::vector<std::pair<std::string_view, int>> all;
    const auto& groups = meaningGroups();
    for (size_t g = 0; g < groups.size(); ++g)
      for (const std::string_view w : groups[g]) all.emplace_back(w, static_cast<int>(g));
    std::sort(all.begin(), all.end());
    return all;
  }();
  std::vector<int> found;
  auto it =
      std::lower_bound(words.begin(), words.end(), std::pair<std::string_view, int>{stem, -1});
  for (; it != words.end() && it->first == stem; ++it) found.push_back(it->second);
  return found;
}

std::string rootOf(std::string_view stem) {
  std::string root(stem);
  for (const std::string_view ending : {"ing", "ed"}) {
    if (root.size() >= ending.size() + 3 && root.ends_with(ending)) {
      root.resize(root.size() - ending.size());
      break;
    }
  }
  if (root.size() >= 4 && root.ends_with('e')) root.pop_back();
  return root;
}

bool isGenericWord(std::string_view stem) {
  return isStopWord(stem) || inSorted(kGenericWords, stem);
}

bool isBindingWord(std::string_view lower_word) { return inSorted(kBindingWords, lower_word); }

bool isHonorific(std::string_view stem) { return inSorted(kHonorifics, stem); }

bool isQuotedTitle(std::string_view text) {
  return text.size() >= 3 && text.front() == '"' && text.back() == '"' &&
         std::count(text.begin(), text.end(), '"') == 2;
}

long numberValue(std::string_view answer) {
  static constexpr std::array<std::string_view, 20> kNumberWords = {
      "one",     "two",     "three",     "four",     "five",     "six",      "seven",
      "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen", "fourteen",
      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
  // Figures, with thousands commas; beyond a billion the value says nothing
  // a count would, so such an answer is not taken for one.
  long value = 0;
  int digits = 0;
  bool figures = !answer.empty();
  for (const char c : answer) {
    if (isDigitByte(static_cast<unsigned char>(c))) {
      if (++digits > 10) return -1;
      value = value * 10 + (c - '0');
    } else if (c != ',') {
      figures = false;
      break;
    }
  }
  if (figures && digits > 0) return value;
  if (answer.size() > 9) return -1;  // "seventeen" is the longest
  char lower[10] = {};
  for (size_t i = 0; i < answer.size(); ++i)
    lower[i] = static_cast<char>(lowerByte(static_cast<unsigned char>(answer[i])));
  const std::string_view word(lower, answer.size());
  for (size_t i = 0; i < kNumberWords.size(); ++i)
    if (word == kNumberWords[i]) return static_cast<long>(i) + 1;
  return -1;
}

std::vector<size_t> underscoreRuns(std::string_view text) {
  std::vector<size_t> runs;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '_') {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && text[i] == '_') ++i;
    runs.push_back(i - start);
  }
  return runs;
}

}  // namespace zarn
