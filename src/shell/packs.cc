#include "shell/packs.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bank/pack_check.h"
#include "bank/pack_file.h"
#include "console/cp437.h"

namespace zarn {

namespace {

constexpr std::string_view kPackSuffix = ".txt";

std::string plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A file's name as it may go to a terminal: a control character, or a byte
// that is not UTF-8, stands as '?' (a name in a packs folder is anyone's).
std::string printable(std::string_view name) {
  std::string out;
  for (size_t pos = 0; pos < name.size();) {
    const size_t at = pos;
    const std::optional<char32_t> cp = decodeUtf8(name, &pos);
    if (!cp) {
      out += '?';
      pos = at + 1;
    } else if (*cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp <= 0x9F)) {
      out += '?';
    } else {
      out.append(name, at, pos - at);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> packFolders(const Environment& env) {
  std::vector<std::string> folders = {"packs"};
  const char* path = env("ZARN_PACK_PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.emplace_back(folder);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  return folders;
}

std::vector<FoundPack> findPacks(FileSystem& files, const std::vector<std::string>& folders) {
  std::vector<FoundPack> found;
  for (const std::string& folder : folders) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.size() > kPackSuffix.size() && name.ends_with(kPackSuffix) && !name.starts_with("."))
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      FoundPack pack;
      pack.path = folder + "/" + name;
      pack.name = name.substr(0, name.size() - kPackSuffix.size());
      const PackFile file = readPackFile(files, pack.path);
      if (!file.ok) {
        pack.unreadable = file.error;
      } else {
        const CheckedPack checked = checkPack(file.text);
        pack.playable = checked.playable();
        pack.errors = checked.findings.errors;
        if (pack.playable) {
          pack.id = checked.bank.header.id;
          pack.title = checked.bank.header.title;
          pack.entries = checked.bank.size();
        }
      }
      found.push_back(std::move(pack));
    }
  }
  return found;
}

std::string packListText(const std::vector<FoundPack>& packs,
                         const std::vector<std::string>& folders) {
  std::string text;
  if (packs.empty()) {
    text = "No packs found. Packs are files ending in .txt in these folders:\n";
    for (const std::string& folder : folders) text += "  " + printable(folder) + "/\n";
    return text;
  }
  size_t width = 0;
  for (const FoundPack& p : packs) width = std::max(width, printable(p.name).size());
  for (const FoundPack& p : packs) {
    const std::string name = printable(p.name);
    text += "  " + name + std::string(width - name.size(), ' ') + "  ";
    if (p.playable) {
      text += "\"" + p.title + "\", " + plural(p.entries, "question", "questions");
      if (p.id != p.name) text += ", id " + p.id;
    } else if (!p.unreadable.empty()) {
      text += "cannot be read: " + p.unreadable;
    } else {
      text += "cannot be played: " + plural(p.errors, "error", "errors") +
              " (zarnovelle-pack check shows them)";
    }
    text += "  (" + printable(p.path) + ")\n";
  }
  return "Packs found (zarnovelle --pack NAME plays one):\n" + text;
}

bool isPackPath(const std::string& value) {
  return value.find('/') != std::string::npos || value.ends_with(kPackSuffix);
}

LoadedPack loadPack(FileSystem& files, const std::string& value,
                    const std::vector<std::string>& folders) {
  LoadedPack loaded;
  std::string path = value;
  if (!isPackPath(value)) {
    const std::vector<FoundPack> found = findPacks(files, folders);
    const auto by = [&](auto same) { return std::find_if(found.begin(), found.end(), same); };
    auto it = by([&](const FoundPack& p) { return p.name == value; });
    if (it == found.end()) it = by([&](const FoundPack& p) { return p.playable && p.id == value; });
    if (it == found.end()) {
      loaded.message = "zarnovelle: no pack named '" + printable(value) +
                       "' in the packs folders (" + std::to_string(found.size()) +
                       " found; zarnovelle --list-packs lists them). A file is named with a '/' "
                       "or ends in .txt.\n";
      return loaded;
    }
    path = it->path;
  }
  const PackFile file = readPackFile(files, path);
  const std::string shown = printable(path);
  if (!file.ok) {
    loaded.message = "zarnovelle: " + shown + ": " + file.error + "\n";
    return loaded;
  }
  CheckedPack checked = checkPack(file.text);
  if (!checked.playable()) {
    for (const Finding& finding : checked.findings.kept)
      if (finding.severity() == Severity::Error)
        loaded.message += formatFinding(shown, finding) + "\n";
    loaded.message += "zarnovelle: " + shown + ": " +
                      plural(checked.findings.errors, "error", "errors") +
                      ": the pack cannot be played (zarnovelle-pack check " + shown +
                      " shows its warnings too)\n";
    return loaded;
  }
  loaded.ok = true;
  loaded.bank = std::move(checked.bank);
  return loaded;
}

}  // namespace zarn
