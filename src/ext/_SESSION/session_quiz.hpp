// The `session_quiz` module of `_SESSION`: question fetching for every mode and the tutorial, the
// question jars of the stage mode and the sponsor logos. Its operations are members of Session
// (src/_SESSION.hpp), defined in session_quiz.cpp; the pieces below are what they are built from.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/_DS.hpp"
#include "src/data/stage.hpp"

namespace morvane {

class Session;

// The questions of a reply made ready for the screens: options trimmed and rid of groups of four
// no-break spaces, `c1id` and `c2id` added, unusable logo names emptied; the distinct logo names in
// order of first appearance.
struct CleanedQuiz {
  Json quiz = Json::array();
  Json logo = Json::array();
};
CleanedQuiz cleanQuiz(DS& ds, Json list);
// One option text, in place: blanks at both ends removed, then every group of four U+00A0 from the left.
void cleanOption(std::string& text);

// A question bank code, which becomes file names and URLs: [a-z0-9_]{1,32}.
bool isBankCode(std::string_view code);
// A logo name, which becomes a path and a URL: a bare file name of at most 128 bytes.
bool isLogoName(std::string_view name);
// A jar: four lists of whole question ids of at least 1.
bool isJar(const Json& jar);
// The match weather of a reply's weather word ("normal" for anything unknown).
std::string weatherOf(const Json& word);
// The avatar code of a recorded opponent whose reply names none; `gender` is the reply's.
std::string localAvatarChoice(DS& ds, const std::shared_ptr<data::StageRecord>& stage, const Json& gender);

// Adds the operations that screens call by name: `getQuiz` (options record: `qdb`, `qid`, `qlv`,
// `round`, `time`, `mode`; gives {isError, errorTitle, errorMsg}), `loadJar` and `formatChat`.
void installSessionQuiz(Session& session);

}  // namespace morvane
