# Every library's and program's source files, one list per target, for the
# terminal build (CMakeLists.txt) and the web build (cmake/web.cmake) alike.
# A file joins a target because a line here names it; the test files and the
# test code have their lists at the end. (scrtool and the end-to-end tests,
# benchmarks and fuzzers list theirs in their own folders.) Paths are from the
# top of the tree.

# The code page 437 table on its own, for the tools.
set(ZARN_CP437_SOURCES
  src/console/cp437.cc)

# The question bank: the pack format, its check, reading a pack file and the
# built-in bank. The game, zarnovelle-pack and the web page share it. In this
# order, not the alphabet's: the linker lays the library's files out as they
# stand here, so the code that the built-in game never runs (the check, its
# words and findings, reading a pack file) comes first, beside the packs'
# (zarn_packs), and fills pages of the program of its own, which that game
# then never reads in (bench/game_startup, peak memory).
set(ZARN_BANK_SOURCES
  src/bank/pack_check.cc
  src/bank/pack_rules.cc
  src/bank/finding.cc
  src/bank/text_words.cc
  src/bank/pack_file.cc
  src/bank/pack_text.cc
  src/bank/question_bank.cc)

# The game's portable code: the console, the records and every screen (the
# bank is a library of its own). The platforms and the programs' entry
# points are not in it.
set(ZARN_CORE_SOURCES
  src/console/console.cc
  src/console/error_codes.cc
  src/console/number_format.cc
  src/console/palette.cc
  src/console/screen.cc
  src/app/display_mode.cc
  src/app/pace.cc
  src/app/playing.cc
  src/app/print.cc
  src/errors/error_screen.cc
  src/scores/high_score_table.cc
  src/scores/name_entry.cc
  src/scores/results.cc
  src/scores/results_parts.cc
  src/game/board.cc
  src/game/countdown.cc
  src/game/question_pick.cc
  src/game/game.cc
  src/game/heading.cc
  src/game/outcome.cc
  src/game/question.cc
  src/shell/menu.cc
  src/shell/options.cc
  src/shell/program.cc
  src/shell/title.cc)

# The importers: CSV and Open Trivia DB files into a QuestionBank, for the
# pack tool (they need nlohmann/json, cmake/json.cmake).
set(ZARN_IMPORT_SOURCES
  src/bank/import.cc
  src/bank/import_csv.cc
  src/bank/import_opentdb.cc
  src/bank/import_text.cc)

# Files on a POSIX system: the terminal build's core has it, the web's not.
set(ZARN_POSIX_SOURCES
  src/console/posix_file_system.cc)

# Packs found in folders and loaded from files before the terminal is
# taken: the terminal build's core has them, the web's not.
set(ZARN_PACK_FOLDER_SOURCES
  src/shell/packs.cc)

# The headless platform: the test double, in the tests, benchmarks and fuzzers.
set(ZARN_HEADLESS_SOURCES
  src/console/headless/headless_platform.cc
  src/console/headless/memory_file_system.cc)

# Sound: what every build of zarn_audio has; the backends are added by
# cmake/audio.cmake for the libraries found.
set(ZARN_AUDIO_SOURCES
  src/console/audio/audio_open.cc
  src/console/audio/background_audio.cc
  src/console/audio/silent_audio.cc
  src/console/audio/sound_probe.cc
  src/console/audio/synth.cc
  src/console/audio/tone_feed.cc)
set(ZARN_AUDIO_PULSE_SOURCES src/console/audio/audio_pulse.cc)
set(ZARN_AUDIO_ALSA_SOURCES src/console/audio/audio_alsa.cc)
set(ZARN_AUDIO_SDL_SOURCES src/console/audio/audio_sdl.cc)

# The terminal platform: ncursesw.
set(ZARN_TERMINAL_SOURCES
  src/console/terminal/last_screen.cc
  src/console/terminal/terminal_colors.cc
  src/console/terminal/terminal_glyphs.cc
  src/console/terminal/terminal_input.cc
  src/console/terminal/terminal_job_control.cc
  src/console/terminal/terminal_keys.cc
  src/console/terminal/terminal_locale.cc
  src/console/terminal/terminal_output.cc
  src/console/terminal/terminal_platform.cc
  src/console/terminal/terminal_render.cc
  src/console/terminal/terminal_signals.cc
  src/console/terminal/terminal_term.cc)

# The web platform, and of sound the speaker's frequency rule alone.
set(ZARN_WEB_SOURCES
  src/console/web/web_file_system.cc
  src/console/web/web_platform.cc
  src/console/audio/synth.cc)

# The programs' entry points.
set(ZARN_MAIN_SOURCES src/shell/main.cc)
set(ZARN_WEB_MAIN_SOURCES src/shell/main_web.cc)

# A file the player opens in the web page, made a pack and checked: the web
# main's (it needs the importers), and the tests'.
set(ZARN_OPENED_PACK_SOURCES src/shell/opened_pack.cc)

# --- Test code: never in a product library -------------------------------------

# The sound server of our own and the reading of what it recorded, for the
# sound tests and the benchmarks.
set(ZARN_AUDIO_TESTING_SOURCES
  src/testing/sound_server_test_support.cc
  src/testing/wave_analysis_test_support.cc)

# The one headless test binary.
set(ZARN_TEST_SOURCES
  src/layers_test.cc
  src/console/console_test.cc
  src/console/error_codes_test.cc
  src/console/number_format_test.cc
  src/console/palette_test.cc
  src/console/posix_file_system_test.cc
  src/console/screen_test.cc
  src/console/headless/headless_platform_test.cc
  src/console/audio/audio_test.cc
  src/console/audio/sound_probe_test.cc
  src/console/audio/synth_test.cc
  src/console/terminal/terminal_colors_test.cc
  src/console/terminal/terminal_glyphs_test.cc
  src/console/terminal/terminal_keys_test.cc
  src/console/terminal/terminal_locale_test.cc
  src/app/display_mode_test.cc
  src/bank/import_csv_test.cc
  src/bank/import_opentdb_test.cc
  src/bank/import_test.cc
  src/bank/import_text_test.cc
  src/bank/pack_rules_test.cc
  src/bank/pack_text_test.cc
  src/bank/question_bank_test.cc
  src/errors/error_screen_test.cc
  src/scores/high_score_table_test.cc
  src/scores/name_entry_test.cc
  src/scores/results_test.cc
  src/game/board_test.cc
  src/game/countdown_test.cc
  src/game/question_pick_test.cc
  src/game/game_test.cc
  src/game/heading_test.cc
  src/game/outcome_test.cc
  src/game/question_test.cc
  src/shell/menu_test.cc
  src/shell/opened_pack_test.cc
  src/shell/options_test.cc
  src/shell/packs_test.cc
  src/shell/program_test.cc
  src/shell/title_test.cc
  tools/companion_test.cc
  tools/data_files_test.cc
  tools/pack_tool_test.cc
  tools/screen_render_test.cc
  tools/screen_source_test.cc)
