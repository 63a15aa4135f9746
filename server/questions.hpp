// The question banks: questions in Traditional Chinese by id, level, category and subject, with the
// jar (ids by level) that the client draws stage questions from.
#pragma once

#include "lib/base.hpp"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace morvane::server {

struct Category {
  std::string name;
  std::vector<std::string> subjects;  // six names; subject ids run 1..36 over the categories in order
};

// The six categories and their subjects, read from "categories.json" of the content folder.
std::vector<Category> loadCategories(const std::string& contentDir);

struct Question {
  int id = 0;
  int lv = 1;  // 1..4
  std::string q;
  std::array<std::string, 4> o;  // the first option is the correct one
  std::string c1, c2;            // category and subject names
  std::string p, v;              // sponsor logo file and sponsor name, "" for none
};

class QuestionBank {
 public:
  // Reads every category file of a bank folder; throws std::runtime_error on a malformed question
  // (unknown subject, level outside 1..4, options not four distinct texts, a repeated id).
  QuestionBank(const std::string& dir, const std::vector<Category>& categories);

  const Question* find(int id) const;
  const std::vector<int>& idsOfLevel(int lv) const;  // empty for a level outside 1..4
  const std::vector<Question>& all() const { return questions_; }
  Json jar() const;  // [[level-1 ids], [level-2 ids], [level-3 ids], [level-4 ids]]
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::vector<Question> questions_;
  std::map<int, std::size_t> byId_;
  std::array<std::vector<int>, 4> byLevel_;
};

Json questionRecord(const Question& q);  // the reply form {id, q, o, c1, c2, p, v}

}  // namespace morvane::server
