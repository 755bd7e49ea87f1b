#include "console/terminal/terminal_keys.h"

#include <optional>
#include <string_view>
#include <utility>

#include "console/cp437.h"

namespace zarn {
namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kMaxHeld = KeyDecoder::kMaxHeld;

// Modifier bits as xterm counts them (its parameter minus one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// Keys of the cursor block and keypad, with their PC scan codes plain, with
// Ctrl and with Alt. Shift gives the plain code, as on the PC.
enum class Nav { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, Center };
struct NavCodes {
  int plain;
  int ctrl;
  int alt;  // 0: the PC has none
};
constexpr NavCodes kNavCodes[] = {
    {scan::kUp, 141, 152},
    {scan::kDown, 145, 160},
    {scan::kLeft, 115, 155},
    {scan::kRight, 116, 157},
    {scan::kHome, 119, 151},
    {scan::kEnd, 117, 159},
    {scan::kPageUp, 132, 153},
    {scan::kPageDown, 118, 161},
    {scan::kInsert, 146, 162},
    {scan::kDelete, 147, 163},
    {76, 143, 0},
};

Key navKey(Nav nav, int mods) {
  const NavCodes& c = kNavCodes[static_cast<int>(nav)];
  if ((mods & (kAlt | kMeta)) != 0) return c.alt != 0 ? scanKey(c.alt) : otherKey();
  if ((mods & kCtrl) != 0) return scanKey(c.ctrl);
  return scanKey(c.plain);
}

// F`n`, 1..12.
Key functionKey(int n, int mods) {
  // F1-F10 plain, Shift, Ctrl, Alt; then the same for F11 and F12.
  const bool low = n <= 10;
  int base = low ? scan::kF1 : 133;
  if ((mods & (kAlt | kMeta)) != 0) {
    base = low ? 104 : 139;
  } else if ((mods & kCtrl) != 0) {
    base = low ? 94 : 137;
  } else if ((mods & kShift) != 0) {
    base = low ? 84 : 135;
  }
  return scanKey(base + (low ? n - 1 : n - 11));
}

// Alt with a character: the PC's code for the key that types it (US layout),
// a space for Alt-Space.
Key altKey(char32_t c) {
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
  constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStart[] = {16, 30, 44};
  switch (c) {
    case kEsc:
      return scanKey(1);
    case 8:
    case 127:
      return scanKey(14);
    case '\r':
    case '\n':
      return scanKey(28);
    case '\t':
      return scanKey(165);
    case ' ':
      return Key(" ");
    default:
      break;
  }
  if (c >= 0x80 || c < 0x20) return otherKey();
  char ch = static_cast<char>(c);
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (size_t at = kShifted.find(ch); at != std::string_view::npos) ch = kUnshifted[at];
  for (int r = 0; r < 3; ++r) {
    if (size_t at = kRows[r].find(ch); at != std::string_view::npos) {
      return scanKey(kRowStart[r] + static_cast<int>(at));
    }
  }
  if (ch >= '1' && ch <= '9') return scanKey(120 + (ch - '1'));
  if (ch == '0') return scanKey(129);
  constexpr std::string_view kSigns = "-=[];'`\\,./";
  constexpr int kSignCodes[] = {130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  if (size_t at = kSigns.find(ch); at != std::string_view::npos) return scanKey(kSignCodes[at]);
  return otherKey();
}

// A character typed on its own.
Key charKey(char32_t c) {
  switch (c) {
    case '\n':
    case '\r':
      return Key("\r");
    case 8:
    case 127:
      return Key("\b");
    case 0:
      return scanKey(3);  // Ctrl-@, as the PC reports it
    default:
      break;
  }
  if (c < 0x80) return Key(1, static_cast<char>(c));
  std::optional<unsigned char> byte = unicodeToCp437(c);
  if (!byte) return otherKey();
  return Key(1, static_cast<char>(*byte));
}

// A character with modifiers, as xterm's modifyOtherKeys and the CSI u
// protocol report it.
Key modifiedCharKey(long code, int mods) {
  if (code < 0 || code > 0x10FFFF) return otherKey();
  char32_t c = static_cast<char32_t>(code);
  if ((mods & (kAlt | kMeta)) != 0) return altKey(c);
  if ((mods & kCtrl) != 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
    return Key(1, static_cast<char>(c & 0x1F));
  }
  return charKey(c);
}

// kOverlong: a sequence that has run past kMaxHeld bytes without its end;
// the decoder passes over the rest (KeyDecoder::Skip says how to find it).
enum class Kind { NeedMore, Key, Nothing, PasteStart, PasteEnd, Overlong };
using Skip = KeyDecoder::Skip;

struct Step {
  Kind kind = Kind::Nothing;
  size_t used = 0;
  Key key;
  Skip skip = Skip::None;
};

Step needMore() { return {Kind::NeedMore, 0, {}}; }
Step nothing(size_t used) { return {Kind::Nothing, used, {}}; }
Step key(size_t used, Key k) { return {Kind::Key, used, std::move(k)}; }
Step overlong(size_t used, Skip skip) { return {Kind::Overlong, used, {}, skip}; }

struct CharStep {
  Kind kind;  // kNeedMore, kNothing (not a character) or kKey
  size_t used;
  char32_t c;
};

CharStep decodeChar(std::string_view b, bool final,
                    const std::optional<KeyDecoder::HighBytes>& high) {
  const auto lead = static_cast<unsigned char>(b[0]);
  if (lead < 0x80) return {Kind::Key, 1, lead};
  if (high) {
    char32_t c = (*high)[lead - 0x80];
    return {c != 0 ? Kind::Key : Kind::Nothing, 1, c};
  }
  size_t pos = 0;
  if (std::optional<char32_t> c = decodeUtf8(b, &pos)) {
    // Only the shortest form of a character that exists.
    const char32_t least = pos == 2 ? 0x80 : pos == 3 ? 0x800 : 0x10000;
    if (*c >= least && *c <= 0x10FFFF && (*c < 0xD800 || *c > 0xDFFF)) return {Kind::Key, pos, *c};
    return {Kind::Nothing, 1, 0};
  }
  // Cut short by the end of what has come so far?
  const size_t length = (lead & 0xE0) == 0xC0   ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (length != 0 && b.size() < length) {
    bool continues = true;
    for (size_t i = 1; i < b.size(); ++i) {
      continues = continues && (static_cast<unsigned char>(b[i]) & 0xC0) == 0x80;
    }
    if (continues)
      return final ? CharStep{Kind::Nothing, b.size(), 0} : CharStep{Kind::NeedMore, 0, 0};
  }
  return {Kind::Nothing, 1, 0};
}

// The numbers of a parameter string ("1;5", "27;2;97"); sub-parameters after
// ':' are left out. An empty parameter is 0.
std::vector<long> numbers(std::string_view params) {
  std::vector<long> out(1, 0);
  bool sub = false;
  for (char ch : params) {
    if (ch == ';') {
      out.push_back(0);
      sub = false;
    } else if (ch == ':') {
      sub = true;
    } else if (ch >= '0' && ch <= '9' && !sub) {
      long& n = out.back();
      if (n < 1000000) n = n * 10 + (ch - '0');
    }
  }
  return out;
}

int modifiersOf(const std::vector<long>& n, size_t index) {
  if (index >= n.size() || n[index] <= 1) return 0;
  return static_cast<int>((n[index] - 1) & 0xF);
}

// ESC [ <params> ~ (and rxvt's $ ^ @ in place of ~).
Key tildeKey(const std::vector<long>& n, int mods) {
  switch (n[0]) {
    case 1:
    case 7:
      return navKey(Nav::Home, mods);
    case 2:
      return navKey(Nav::Insert, mods);
    case 3:
      return navKey(Nav::Delete, mods);
    case 4:
    case 8:
      return navKey(Nav::End, mods);
    case 5:
      return navKey(Nav::PageUp, mods);
    case 6:
      return navKey(Nav::PageDown, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return functionKey(static_cast<int>(n[0] - 10), mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(static_cast<int>(n[0] - 11), mods);
    case 23:
    case 24:
      return functionKey(static_cast<int>(n[0] - 12), mods);
    // Shift F3-F10 where the terminal counts them as F13-F20 (rxvt, the
    // Linux console; their Shift F1 and F2 are F11 and F12).
    case 25:
    case 26:
      return functionKey(static_cast<int>(n[0] - 22), mods | kShift);
    case 28:
    case 29:
      return functionKey(static_cast<int>(n[0] - 23), mods | kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return functionKey(static_cast<int>(n[0] - 24), mods | kShift);
    case 27:  // xterm's modifyOtherKeys: 27 ; modifiers ; character
      return n.size() >= 3 ? modifiedCharKey(n[2], modifiersOf(n, 1)) : otherKey();
    default:
      return otherKey();
  }
}

// A lone introducer that timed out was Alt with its key.
// The final bytes ESC [ and ESC O share: the arrows (rxvt's lower-case ones
// with `lower_mods` added), Home, End, the keypad's centre and F1-F4.
std::optional<Key> cursorFinal(unsigned char f, int mods, int lower_mods) {
  constexpr std::string_view kArrows = "ABCD";
  constexpr Nav kArrowNavs[] = {Nav::Up, Nav::Down, Nav::Right, Nav::Left};
  if (size_t at = kArrows.find(static_cast<char>(f)); at != std::string_view::npos) {
    return navKey(kArrowNavs[at], mods);
  }
  if (f >= 'a' && f <= 'd') return navKey(kArrowNavs[f - 'a'], mods | lower_mods);
  switch (f) {
    case 'H':
      return navKey(Nav::Home, mods);
    case 'F':
      return navKey(Nav::End, mods);
    case 'E':
      return navKey(Nav::Center, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(f - 'P' + 1, mods);
    default:
      return std::nullopt;
  }
}

Step cutShort(std::string_view b, size_t start, size_t introducer) {
  if (start == b.size()) return key(b.size(), altKey(static_cast<unsigned char>(b[introducer])));
  return key(b.size(), otherKey());
}

// b starts with ESC [; the parameters start at `start`.
Step parseCsi(std::string_view b, size_t start, bool final) {
  size_t i = start;
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (i < b.size() && b[i] == '[') {
    if (i + 1 >= b.size()) return final ? key(b.size(), otherKey()) : needMore();
    char f = b[i + 1];
    if (f >= 'A' && f <= 'E') return key(i + 2, functionKey(f - 'A' + 1, 0));
    return key(i + 2, otherKey());
  }
  for (; i < b.size(); ++i) {
    if (i >= kMaxHeld) return overlong(i, Skip::Csi);
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch >= 0x40 && ch <= 0x7E) break;
    // rxvt ends Shift + a key with $.
    if (ch == '$' && i > start) break;
    if (ch < 0x20 || ch > 0x7E) return nothing(i);  // cut off by a control
  }
  if (i == b.size()) return final ? cutShort(b, start, start - 1) : needMore();
  const char f = b[i];
  size_t used = i + 1;
  std::string_view params = b.substr(start, i - start);
  const bool is_private = !params.empty() && params[0] >= '<' && params[0] <= '?';
  bool has_intermediate = false;
  for (char ch : params) has_intermediate = has_intermediate || (ch >= 0x20 && ch <= 0x2F);
  // Mouse reports: X10 (three raw bytes follow), SGR (<), urxvt (three
  // numbers).
  if (f == 'M' && params.empty()) {
    if (b.size() < used + 3) return final ? nothing(b.size()) : needMore();
    return nothing(used + 3);
  }
  if ((f == 'M' || f == 'm') && (is_private || numbers(params).size() == 3)) return nothing(used);
  if (is_private || has_intermediate) return key(used, otherKey());
  const std::vector<long> n = numbers(params);
  const int mods = modifiersOf(n, 1);
  // rxvt's lower-case arrows are Shift + arrows here.
  if (std::optional<Key> k = cursorFinal(f, mods, kShift)) return key(used, std::move(*k));
  switch (f) {
    case 'G':
      return key(used, navKey(Nav::Center, mods));
    case 'Z':
      return key(used, scanKey(15));  // Shift-Tab
    case 'I':
    case 'O':
      return nothing(used);  // focus reports
    case 'u':
      return key(used, modifiedCharKey(n[0], mods));
    case '~':
      if (n[0] == 200) return {Kind::PasteStart, used, {}};
      if (n[0] == 201) return {Kind::PasteEnd, used, {}};
      return key(used, tildeKey(n, mods));
    case '$':
      return key(used, tildeKey(n, mods | kShift));
    case '^':
      return key(used, tildeKey(n, mods | kCtrl));
    case '@':
      return key(used, tildeKey(n, mods | kCtrl | kShift));
    default:
      return key(used, otherKey());
  }
}

// b starts with ESC O; anything after it starts at `start`.
Step parseSs3(std::string_view b, size_t start, bool final) {
  size_t i = start;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
    if (i >= kMaxHeld) return overlong(i, Skip::Ss3);
    ++i;
  }
  if (i == b.size()) return final ? cutShort(b, start, start - 1) : needMore();
  const auto f = static_cast<unsigned char>(b[i]);
  const size_t used = i + 1;
  if (f < 0x40 || f > 0x7E) return nothing(i);
  const std::vector<long> n = numbers(b.substr(start, i - start));
  // Old xterms put the modifier alone: ESC O 2 P.
  const int mods = n.size() == 1 ? modifiersOf(n, 0) : modifiersOf(n, 1);
  // The keypad in application mode: its digits and signs, NumLock on.
  constexpr std::string_view kKeypad = "pqrstuvwxyjklmnoX";
  constexpr std::string_view kKeypadChars = "0123456789*+,-./=";
  if (size_t at = kKeypad.find(static_cast<char>(f)); at != std::string_view::npos) {
    return key(used, modifiedCharKey(kKeypadChars[at], mods));
  }
  // rxvt's lower-case arrows are Ctrl + arrows here.
  if (std::optional<Key> k = cursorFinal(f, mods, kCtrl)) return key(used, std::move(*k));
  switch (f) {
    case 'M':
      return key(used, Key("\r"));  // keypad Enter
    case 'I':
      return key(used, Key("\t"));
    default:
      return key(used, otherKey());
  }
}

// b starts with ESC and the introducer of a string (OSC, DCS, SOS, PM, APC),
// which runs to ST (ESC \) or, for OSC, BEL.
Step parseString(std::string_view b, bool final) {
  for (size_t i = 2; i < b.size(); ++i) {
    if (i >= kMaxHeld) return overlong(i, b[1] == ']' ? Skip::Osc : Skip::String);
    if (b[i] == '\a' && b[1] == ']') return nothing(i + 1);
    if (b[i] == kEsc) {
      if (i + 1 == b.size()) break;
      if (b[i + 1] == '\\') return nothing(i + 2);
      // Nothing between: Alt with the introducer's key, and the next key.
      return i == 2 ? key(2, altKey(static_cast<unsigned char>(b[1]))) : nothing(i);
    }
  }
  if (!final) return needMore();
  return cutShort(b, 2, 1);
}

Step parse(std::string_view b, bool final, const std::optional<KeyDecoder::HighBytes>& high) {
  if (b[0] != kEsc) {
    CharStep c = decodeChar(b, final, high);
    if (c.kind == Kind::NeedMore) return needMore();
    // A byte that is no character in the terminal's encoding was still a
    // key pressed.
    if (c.kind == Kind::Nothing) return key(c.used, otherKey());
    return key(c.used, charKey(c.c));
  }
  if (b.size() == 1) return final ? key(1, Key(1, kEsc)) : needMore();
  switch (b[1]) {
    case '[':
      return parseCsi(b, 2, final);
    case 'O':
      return parseSs3(b, 2, final);
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return parseString(b, final);
    case kEsc:
      // Esc, then another key: rxvt's ESC ESC [ A for Alt-Up would take Esc
      // and Up typed together, which every terminal sends.
      return key(1, Key(1, kEsc));
    default: {
      CharStep c = decodeChar(b.substr(1), final, high);
      if (c.kind == Kind::NeedMore) return needMore();
      if (c.kind == Kind::Nothing) return key(1, Key(1, kEsc));
      return key(1 + c.used, altKey(c.c));
    }
  }
}

// What a paste may leave: characters that show.
bool printable(const Key& k) {
  if (k.size() != 1) return false;
  const auto c = static_cast<unsigned char>(k[0]);
  return (c >= 0x20 && c != 0x7F && c != 0xFF);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& keys) {
  held_.append(bytes);
  decode(false, keys);
}

void KeyDecoder::timeOut(std::vector<Key>& keys) { decode(true, keys); }

void KeyDecoder::emit(Key key, std::vector<Key>& keys) const {
  if (!in_paste_ || printable(key)) keys.push_back(std::move(key));
}

// Passes over the rest of an overlong sequence from held_[at], by the same
// rules that end it in parse(): true once it has ended (and `at` is past
// it), false when more bytes are needed.
bool KeyDecoder::passOver(size_t& at, bool final, std::vector<Key>& keys) {
  for (; at < held_.size(); ++at) {
    const auto ch = static_cast<unsigned char>(held_[at]);
    switch (skip_) {
      case Skip::Csi:
      case Skip::Ss3: {
        const bool csi = skip_ == Skip::Csi;
        const bool more =
            csi ? ch >= 0x20 && ch <= 0x3F && ch != '$' : (ch >= '0' && ch <= '9') || ch == ';';
        if (more) continue;
        const bool ends = (ch >= 0x40 && ch <= 0x7E) || (csi && ch == '$');
        skip_ = Skip::None;
        // A byte that cannot end it cuts it off and starts the next key.
        if (ends) {
          ++at;
          emit(otherKey(), keys);
        }
        return true;
      }
      case Skip::Osc:
      case Skip::String:
        if (ch == '\a' && skip_ == Skip::Osc) {
          skip_ = Skip::None;
          ++at;
          return true;
        }
        if (ch != kEsc) continue;
        if (at + 1 == held_.size()) {
          if (final) continue;
          return false;  // ST may follow
        }
        skip_ = Skip::None;
        if (held_[at + 1] == '\\') at += 2;
        return true;
      case Skip::None:
        return true;
    }
  }
  if (!final) return false;
  // Never ended: as a sequence cut short.
  skip_ = Skip::None;
  emit(otherKey(), keys);
  return true;
}

void KeyDecoder::decode(bool final, std::vector<Key>& keys) {
  size_t at = 0;
  while (at < held_.size() || skip_ != Skip::None) {
    if (skip_ != Skip::None) {
      if (!passOver(at, final, keys)) break;
      continue;
    }
    Step s = parse(std::string_view(held_).substr(at), final, high_);
    if (s.kind == Kind::NeedMore) break;  // never more than kMaxHeld bytes
    at += s.used;
    switch (s.kind) {
      case Kind::PasteStart:
        in_paste_ = true;
        break;
      case Kind::PasteEnd:
        in_paste_ = false;
        break;
      case Kind::Key:
        emit(std::move(s.key), keys);
        break;
      case Kind::Overlong:
        skip_ = s.skip;
        break;
      default:
        break;
    }
  }
  held_.erase(0, at);
  if (final) in_paste_ = false;
}

}  // namespace zarn
