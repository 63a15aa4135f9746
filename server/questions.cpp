/*
 * Loads the category list and a folder of question files, and answers lookups by id and by level.
 * The constructor does the reading and checking and throws at the first bad entry, so a bank that
 * exists is complete. The questions sit in one vector; the id map holds positions in it and the
 * level lists hold ids. Nothing changes after construction.
 */
#include "server/questions.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace morvane::server {

namespace {

Json readJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("[server] cannot read " + path.string());
  // Parsing runs without exceptions, so a syntax error comes back as a discarded value and can be
  // reported with its path.
  Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("[server] not JSON: " + path.string());
  return j;
}

[[noreturn]] void bad(const std::string& file, const std::string& why) {
  throw std::runtime_error("[server] question bank " + file + ": " + why);
}

}  // namespace

std::vector<Category> loadCategories(const std::string& contentDir) {
  std::vector<Category> out;
  for (const Json& c : readJson(std::filesystem::path(contentDir) / "categories.json")) {
    out.push_back({c.at("name").get<std::string>(), c.at("subjects").get<std::vector<std::string>>()});
  }
  return out;
}

QuestionBank::QuestionBank(const std::string& dir, const std::vector<Category>& categories) : dir_(dir) {
  namespace fs = std::filesystem;
  Json sponsors = Json::object();
  if (fs::exists(fs::path(dir) / "sponsors.json")) sponsors = readJson(fs::path(dir) / "sponsors.json");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".json" && e.path().filename() != "sponsors.json") files.push_back(e.path());
  // Directory order is unspecified. Sorting fixes the order of the ids within each level, which
  // seeded draws index into, so one seed gives the same questions on each machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const Json j = readJson(file);
    const std::string name = file.filename().string();
    const std::string c1 = j.value("category", "");
    int base = 0;  // subject id of the category's first subject, less one
    const Category* category = nullptr;
    for (const Category& c : categories) {
      if (c.name == c1) category = &c;
      // Stops growing once the category is found. With six subjects each, the third category gets
      // base 12.
      if (!category) base += static_cast<int>(c.subjects.size());
    }
    if (!category) bad(name, "unknown category " + c1);
    for (const auto& [c2, list] : j.at("subjects").items()) {
      const auto sub = std::find(category->subjects.begin(), category->subjects.end(), c2);
      if (sub == category->subjects.end()) bad(name, "unknown subject " + c2);
      const int subjectId = base + static_cast<int>(sub - category->subjects.begin()) + 1;
      int index = 0;
      for (const Json& row : list) {
        ++index;
        // A row is level, question, four options and, optionally, a sponsor key.
        if (!row.is_array() || row.size() < 6 || row.size() > 7) bad(name, c2 + " row " + std::to_string(index));
        Question q;
        // Base 12, second subject, fifth row: subject 14, id 14005. Ids thus depend on the order
        // of categories, subjects and rows, and moving a row renumbers it.
        q.id = subjectId * 1000 + index;
        q.lv = row[0].get<int>();
        q.q = row[1].get<std::string>();
        std::set<std::string> distinct;
        for (int k = 0; k < 4; ++k) {
          q.o[k] = row[2 + k].get<std::string>();
          if (q.o[k].empty()) bad(name, "empty option in " + q.q);
          distinct.insert(q.o[k]);
        }
        if (distinct.size() != 4) bad(name, "repeated option in " + q.q);
        if (q.lv < 1 || q.lv > 4) bad(name, "level of " + q.q);
        if (q.q.empty()) bad(name, "empty question");
        if (row.size() == 7) {
          const std::string key = row[6].get<std::string>();
          if (!sponsors.contains(key)) bad(name, "unknown sponsor " + key);
          q.p = sponsors[key].value("p", "");
          q.v = sponsors[key].value("v", "");
        }
        q.c1 = c1;
        q.c2 = c2;
        // Also catches a subject that outgrows its thousand: row 1001 of subject 14 would get
        // 15001, the first id of subject 15.
        if (byId_.contains(q.id)) bad(name, "repeated id " + std::to_string(q.id));
        // The size before the push is the position the question is about to take. A position stays
        // right when the vector reallocates; a pointer would not.
        byId_[q.id] = questions_.size();
        byLevel_[q.lv - 1].push_back(q.id);
        questions_.push_back(std::move(q));
      }
    }
  }
  if (questions_.empty()) bad(dir, "no questions");
}

// The pointer aims into questions_ and lives as long as the bank; an unknown id gives nullptr.
const Question* QuestionBank::find(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &questions_[it->second];
}

const std::vector<int>& QuestionBank::idsOfLevel(int lv) const {
  static const std::vector<int> none;
  return lv >= 1 && lv <= 4 ? byLevel_[lv - 1] : none;
}

Json QuestionBank::jar() const {
  Json j = Json::array();
  for (const auto& ids : byLevel_) j.push_back(ids);
  return j;
}

Json questionRecord(const Question& q) {
  return Json{{"id", q.id}, {"q", q.q}, {"o", q.o}, {"c1", q.c1}, {"c2", q.c2}, {"p", q.p}, {"v", q.v}};
}

}  // namespace morvane::server
