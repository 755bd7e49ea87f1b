#include "console/error_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace zarn {
namespace {

std::string fileText(const std::string& name) {
  std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The numbers of `text` that `pattern`'s first group matches.
std::set<int> numbersIn(const std::string& text, const std::regex& pattern) {
  std::set<int> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    std::istringstream numbers((*it)[1].str());
    for (std::string n; std::getline(numbers, n, ',');) {
      n.erase(std::remove_if(n.begin(), n.end(), [](char c) { return c < '0' || c > '9'; }),
              n.end());
      if (!n.empty()) found.insert(std::stoi(n));
    }
  }
  return found;
}

// What a player reads about the error screen names every code the program
// can show, and no other.
TEST(ErrorCodesTest, TheReadmeAndTheManualPageListEveryCodeTheProgramShows) {
  const std::set<int> reported(std::begin(kReportedCodes), std::end(kReportedCodes));
  for (int err = 0; err < 200; ++err) EXPECT_TRUE(reported.count(errorCodeFromErrno(err))) << err;

  const std::string readme = fileText("README.md");
  const size_t from = readme.find("If the game ever stops on its error screen");
  ASSERT_NE(from, std::string::npos);
  const std::string paragraph = readme.substr(from, readme.find("\n## ", from) - from);
  // Each code in bold at the head of its item: "- **53** ...".
  EXPECT_EQ(numbersIn(paragraph, std::regex(R"(\n- \*\*([0-9, *]+)\*\*)")), reported);

  const std::string page = fileText("packaging/zarnovelle.6");
  const size_t section = page.find(".SH DIAGNOSTICS");
  ASSERT_NE(section, std::string::npos);
  const std::string diagnostics = page.substr(section, page.find("\n.SH ", section + 1) - section);
  // Each code as the tag of its item: ".TP" then ".B 53" or ".BR 75 \", \" 70".
  EXPECT_EQ(numbersIn(diagnostics, std::regex(R"(\.TP\n\.BR? ([0-9 ",]+)\n)")), reported);
}

}  // namespace
}  // namespace zarn
