// The program's entry: the game in the terminal it was started from.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "console/file_system.h"
#include "console/terminal/terminal_platform.h"
#include "shell/options.h"
#include "shell/packs.h"
#include "shell/program.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_LEAK_CHECK_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_LEAK_CHECK_AT_EXIT 1
#endif
#endif

namespace {

// Once the game has closed everything of its own (the terminal handed back,
// every file written and closed, the sound drained and closed), what exit()
// still does is the loaded libraries' own teardown: the destructors of
// libpulse and of the thirty-odd libraries it pulls in, which leave nothing
// behind that the system does not clear anyway. Running them faulted their
// code in at the very end, some 0.3 to 0.5 MB over the resident memory the
// game had at its menu: the peak of a game with a sound server. So the
// process ends here, its output flushed. A build with AddressSanitizer
// returns from main instead, for the leak check at exit.
void endWithoutTeardown(int status) {
#ifndef ZARN_LEAK_CHECK_AT_EXIT
  std::fflush(nullptr);
  _exit(status);
#else
  (void)status;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // One malloc arena for the whole process. The threads that open and feed
  // the sound device would otherwise get one each, 52 and 120 kB resident at
  // the menu, where the same allocations take 136 kB of the one heap; they
  // allocate little, so sharing its lock is cheap.
  mallopt(M_ARENA_MAX, 1);
  zarn::ensureStandardDescriptors();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const zarn::Environment env = [](const char* name) { return std::getenv(name); };
  const zarn::ParsedOptions parsed = zarn::parseOptions(args, env);
  if (!parsed.options) {
    std::fprintf(stderr, "zarnovelle: %s\n%s\n", parsed.error.c_str(), zarn::usageLine().c_str());
    return 2;
  }
  switch (parsed.options->action) {
    case zarn::Options::Action::Help:
      std::fputs(zarn::helpText().c_str(), stdout);
      return 0;
    case zarn::Options::Action::Version:
      std::printf("zarnovelle %s\n", ZARN_VERSION);
      return 0;
    case zarn::Options::Action::ListPacks:
    case zarn::Options::Action::Play:
      break;
  }
  // A pack is found, read and checked before the terminal is taken: one
  // that cannot be played is refused here, with what is wrong on standard
  // error and the terminal as it was.
  zarn::PosixFileSystem files;
  // The folders are looked up only for a pack: the built-in game maps no
  // more of the libraries than it did before packs.
  const auto pack_folders = [&env] {
    std::vector<std::string> folders = zarn::packFolders(env);
    std::error_code cwd_error;
    const std::filesystem::path here = std::filesystem::current_path(cwd_error);
    if (!cwd_error) folders[0] = (here / folders[0]).string();
    return folders;
  };
  if (parsed.options->action == zarn::Options::Action::ListPacks) {
    const std::vector<std::string> folders = pack_folders();
    std::fputs(zarn::packListText(zarn::findPacks(files, folders), folders).c_str(), stdout);
    return 0;
  }
  std::optional<zarn::QuestionBank> pack;
  if (!parsed.options->pack.empty()) {
    zarn::LoadedPack loaded = zarn::loadPack(files, parsed.options->pack, pack_folders());
    if (!loaded.ok) {
      std::fputs(loaded.message.c_str(), stderr);
      return 2;
    }
    pack = std::move(loaded.bank);
  }
  std::string error;
  std::unique_ptr<zarn::TerminalPlatform> terminal = zarn::TerminalPlatform::open(
      &error, parsed.options->high_contrast ? zarn::Contrast::High : zarn::Contrast::Pc);
  if (!terminal) {
    std::fprintf(stderr, "zarnovelle: %s\n", error.c_str());
    return 1;
  }
  zarn::ProgramSetup setup;
  setup.pace = parsed.options->pace;
  if (pack) setup.pack = &*pack;
  int status = zarn::runProgram(*terminal, files, setup);
  terminal.reset();  // restores the terminal and leaves the last screen on it
  zarn::endBySignal(status);
  endWithoutTeardown(status);
  return status;
}
