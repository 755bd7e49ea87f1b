// zarnovelle-pack: checks question packs and exports the built-in bank as
// one (pack_tool.h).
#include <cstdio>
#include <string>
#include <vector>

#include "console/file_system.h"
#include "pack_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  zarn::PosixFileSystem files;
  zarn::ToolOutput output;
  const int status = zarn::runPackTool(args, files, output);
  // The findings first, then what is said of each pack, in that order even
  // where both go to one pipe.
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  const bool written = std::fflush(stdout) == 0;
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return written ? status : 2;
}
