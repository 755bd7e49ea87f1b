// The Open Trivia DB reader of the import: the JSON its API returns,
//   {"response_code":0,"results":[{"type":"multiple","difficulty":"easy",
//    "category":"...","question":"...","correct_answer":"...",
//    "incorrect_answers":["...","...","..."]}, ...]}
// in any of its encodings, told from the texts themselves: HTML entities
// (the default: &quot; &#039; &eacute; ...), URL encoding (encode=url3986,
// or the legacy form with + for blanks) and base64 (encode=base64, every
// text base64 of UTF-8). Multiple-choice questions are kept; true/false
// ones ("boolean") are counted and left out; a question of another type or
// with other than three wrong answers is left out with a warning. A
// non-zero response_code is reported with what the API means by it.
//
// The JSON is read with nlohmann/json's SAX parser, so no tree is built and
// no nesting can deepen the stack; nesting deeper than a response can be
// is refused all the same. Places are entry numbers: a response is one line.
#pragma once

#include <string_view>

#include "bank/import_source.h"

namespace zarn {

// Deeper than this is no response (it needs four levels).
inline constexpr int kDeepestResponse = 16;

// Hands `sink` the questions of `bytes` (at most kMostImportBytes, checked
// by the caller) and tells `source` of the response. When the reader fails
// (source.failed), no question has been handed on.
void readOpenTdbQuestions(std::string_view bytes, SourceQuestions& source,
                          const QuestionSink& sink);

}  // namespace zarn
