// The picture table: every row of the data sets that has a picture is in it, each glyph is one the
// emoji font draws, no row names a picture the game does not load, and a faulty row is refused
// with its name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "lib/base.hpp"
#include "tools/art/glyph.hpp"
#include "tools/art/picture_table.hpp"
#include "tools/art/resource_list.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = fs::path(MORVANE_TEST_SOURCE_DIR).parent_path();

morvane::Json readJson(const fs::path& p) {
  std::ifstream in(p);
  return morvane::Json::parse(std::string{std::istreambuf_iterator<char>(in), {}});
}

// Keeps the order of the data set's rows, which the skill checks below depend on, since they
// number skills by position.
std::vector<std::string> codes(const char* dataSet) {
  std::vector<std::string> out;
  for (const auto& row : readJson(kSourceRoot / "src/data" / dataSet)) out.push_back(row["code"]);
  return out;
}

}  // namespace

// Checks both directions: each wanted picture has a row in the table, and each row of the table
// belongs to a listed picture. Either one alone would let the table and the list drift apart.
TEST(ArtTable, EveryPictureOfTheDataSetsHasARowTheFontDraws) {
  const auto table = art::PictureTable::load(kSourceRoot / "tools/art/pictures.json");
  std::vector<std::string> wanted;
  for (const auto& c : codes("collection.json")) wanted.push_back("collection/" + c);
  for (const auto& c : codes("article.json")) wanted.push_back("article/" + c);
  for (const auto& c : codes("avatar.json")) wanted.push_back("avatar/" + c);
  for (const auto& c : codes("stage.json")) wanted.push_back("stage/" + c);
  // These rows carry a full picture path instead of a code, so rowOf turns it into a row name.
  for (const auto& row : readJson(kSourceRoot / "src/data/c1.json"))
    wanted.push_back(art::PictureTable::rowOf(row["path"].get<std::string>()));
  const auto skills = codes("skill.json");
  // Skill pictures are named by position, counted from 1: the first code in skill.json wants
  // "skill/1", whatever the code is.
  for (std::size_t i = 0; i < skills.size(); ++i) wanted.push_back("skill/" + std::to_string(i + 1));
  const auto list = art::readResourceList(kSourceRoot / "tools/art/resources.json");
  ASSERT_TRUE(list);
  std::set<std::string> listed;
  for (const auto& r : *list) {
    // Several files can share a row: m.png and p.png of one avatar both fold to "avatar/<code>",
    // and the set keeps it once.
    listed.insert(art::PictureTable::rowOf(r.path));
    // The items and menu tiles the game loads by path.
    if (r.path.starts_with("img/item/") || r.path.starts_with("img/tile/"))
      wanted.push_back(art::PictureTable::rowOf(r.path));
  }
  // EXPECT lets one run report all the rows that are missing.
  for (const auto& row : wanted) EXPECT_TRUE(table.find(row)) << row << " has no row in tools/art/pictures.json";
  for (const auto& [row, pic] : table.rows()) {
    EXPECT_TRUE(listed.count(row)) << row << " is no picture the game loads";
    // Either may be empty: a row with a drawing has no glyph, and a prop is optional.
    for (const auto* g : {&pic.glyph, &pic.prop})
      if (!g->empty()) {
        EXPECT_TRUE(art::fontDrawsGlyph(*g)) << row << ": the emoji font does not draw " << *g;
      }
  }
  // A skill card's row is kept beside the code of the skill it shows.
  const auto doc = readJson(kSourceRoot / "tools/art/pictures.json")["pictures"];
  // Numbers alone would not notice a reordered skill.json: swap the first two skills and "skill/1"
  // still exists but shows the wrong one. The stored code then differs and fails. A row without
  // the field reads as "" and fails too.
  for (std::size_t i = 0; i < skills.size(); ++i)
    EXPECT_EQ(doc["skill/" + std::to_string(i + 1)].value("row", ""), skills[i]) << "skill/" << i + 1;
}

TEST(ArtTable, RowsArePathsUnderImgWithTheirPiecesFolded) {
  // The leading "img/" and the extension go, and so does a last part such as m, p or b that names
  // a piece. Folders in between stay, as "v2" does, and both stage files of kyoto share one row.
  const std::pair<const char*, const char*> cases[] = {
      {"img/collection/cat_1.png", "collection/cat_1"},
      {"img/avatar/thor/m.png", "avatar/thor"},
      {"img/avatar/thor/p.png", "avatar/thor"},
      {"img/stage/kyoto/b.jpg", "stage/kyoto"},
      {"img/stage/kyoto.jpg", "stage/kyoto"},
      {"img/skill/7.png", "skill/7"},
      {"img/avatar/new/5.png", "avatar/new/5"},  // a digit is a picture of its own, not a piece
      {"img/tile/v2/bank.jpg", "tile/v2/bank"},
  };
  for (const auto& [path, row] : cases) EXPECT_EQ(art::PictureTable::rowOf(path), row) << path;
}

TEST(ArtTable, RefusesAFaultyRowNamingIt) {
  // Messages are compared in full, so rewording one in the parser means changing it here. Having
  // both a glyph and a drawing gives the same message as having neither, and broken JSON the same
  // as JSON of the wrong shape.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"pictures": {"a/b": {"glyph": "🐈", "draw": "pagoda"}}})", "row a/b: it needs either a glyph or a drawing"},
      {R"({"pictures": {"a/b": {}}})", "row a/b: it needs either a glyph or a drawing"},
      {R"({"pictures": {"a/b": {"draw": "castle"}}})", "row a/b: its drawing \"castle\" is unknown"},
      {R"({"pictures": {"a/b": {"draw": "shogi"}}})", "row a/b: its drawing \"shogi\" needs a text"},
      {R"({"pictures": {"a/b": {"glyph": "🐈", "bg": "orange-ish"}}})", "row a/b: its bg is not a colour (\"#rrggbb\")"},
      {R"({"pictures": {"a/b": {"glyph": 3}}})", "row a/b: its glyph is not a non-empty text"},
      {R"({"pictures": {"a/b": "🐈"}})", "row a/b: it is not an object"},
      {R"({"pictures": {"a/b": {"glpyh": "🐈"}}})", "row a/b: its field \"glpyh\" is unknown"},
      {R"({"pictures": [1]})", "not a picture table (an object with an object \"pictures\")"},
      {"{not json", "not a picture table (an object with an object \"pictures\")"},
  };
  // Each case starts with an empty error, so a message left by the case before cannot satisfy it.
  for (const auto& [text, why] : cases) {
    std::string error;
    EXPECT_FALSE(art::PictureTable::parse(text, error)) << text;
    EXPECT_EQ(error, why) << text;
  }
  std::string error;
  // The accepted counterpart of the refused "shogi" row above: the same drawing, now with its
  // text.
  const auto t = art::PictureTable::parse(
      R"({"pictures": {"a/b": {"draw": "shogi", "text": "銀", "ink": "#102030"}}})", error);
  ASSERT_TRUE(t) << error;
  ASSERT_TRUE(t->find("a/b"));
  EXPECT_EQ(t->find("a/b")->text, "銀");
  // Colour channels are scaled to 0..1: the last pair of "#102030" is 0x30 = 48, and 48 / 255 is
  // about 0.188. The tolerance allows for rounding.
  EXPECT_NEAR(t->find("a/b")->ink.b, 0x30 / 255.0, 1e-9);
}

// What counts is the pictures drawn, not the characters in the text: the first sequence has
// several code points joined into one picture, while two cats side by side are two.
TEST(ArtTable, TheFontDrawsJoinedSequencesAndRefusesWhatItLacks) {
  EXPECT_TRUE(art::fontDrawsGlyph("🧑‍⚕️"));  // a joined sequence is one picture
  EXPECT_TRUE(art::fontDrawsGlyph("🐈"));
  EXPECT_FALSE(art::fontDrawsGlyph("🐈🐈"));  // two pictures
  EXPECT_FALSE(art::fontDrawsGlyph("貓"));    // no emoji: another font would stand in
}
