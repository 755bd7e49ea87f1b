// The CSV reader of the import: a spreadsheet's export as RFC 4180 writes
// it (fields in double quotes may hold the separator, line breaks and
// doubled quotes; records end in CR LF, LF or CR), in UTF-8 with or without
// a byte-order mark. A file that is not UTF-8 and has no mark is read as
// Windows-1252, as older spreadsheets save it, and a note says so; UTF-16
// is refused. The separator is a comma, or a semicolon or tab where the
// header row is written with those (as spreadsheets in some locales export).
//
// The first non-blank row names the columns: question, correct, wrong1,
// wrong2, wrong3 (each required), category and explanation (optional), in
// any order, names trimmed and in any case. A column of another name is
// ignored with a warning; a missing required one is an error that names it.
// Blank rows are skipped. Lenient where spreadsheets and hand editing are:
// blanks before an opening quote go, a quote inside an unquoted field is
// text, and text after a closing quote is kept with a warning. A quote that
// never closes is an error at its place.
#pragma once

#include <string_view>

#include "bank/import_source.h"

namespace zarn {

// Hands `sink` the questions of `bytes` (at most kMostImportBytes, checked
// by the caller), with every place as line:column, columns counted in
// characters, and tells `source` of the file. When the reader fails
// (source.failed) some questions may have been handed on already.
void readCsvQuestions(std::string_view bytes, SourceQuestions& source, const QuestionSink& sink);

}  // namespace zarn
