// zarnovelle-pack, the question-pack author's tool, as a function over a
// file system, so the tests run it as the command runs it:
//
//   zarnovelle-pack check [--strict] [--guide FILE] FILE...
//   zarnovelle-pack import [--from csv|opentdb] [-o OUT] FILE
//   zarnovelle-pack export [-o OUT]
//
// check prints what it finds in each pack as a compiler does
// ("pack.txt:12:3: warning: ... [rule]") on standard output, a line about
// each pack on standard error, and ends with 0 when it found nothing, 1 for
// warnings only, 2 for an error or a file it could not read (--strict: for
// a warning too). import makes a pack of a CSV file or an Open Trivia DB
// response (the kind told by its contents unless --from names it): its
// findings, and the check's of the pack made, go to standard error, the
// pack to OUT or standard output; it ends as check does, and writes
// nothing on an error. export writes the built-in bank as a pack.
//
// Each command is one row of the table in pack_tool.cc: a new one is a row
// and a function.
#pragma once

#include <string>
#include <vector>

#include "console/file_system.h"

namespace zarn {

struct ToolOutput {
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the tool with `args` (the arguments after its name), reading and
// writing files through `files`. Returns the exit status.
int runPackTool(const std::vector<std::string>& args, FileSystem& files, ToolOutput& output);

}  // namespace zarn
