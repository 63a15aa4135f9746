// Checks the written content of the avatar, backdrop, bullet-comment and quick-chat tables as files:
// counts, the display-width limits of every line and the ranges of the layout values, and that the
// texts of every table are Traditional Chinese, so that an edit that breaks one of them fails here
// before the game ever shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/text/utf8.hpp"
#include "lib/base.hpp"

namespace {

using morvane::Json;

Json readData(const std::string& name) {
  std::ifstream in(std::string(MORVANE_RES_DIR) + "/src/data/" + name);
  EXPECT_TRUE(in) << name;
  return Json::parse(in);
}

// Display columns as the release checklist measures them: ambiguous characters count wide.
int displayWidth(const std::string& text) { return eng::utf8::displayWidth(text, true); }

TEST(DataContent, DisplayWidthCountsFullWidthAndAmbiguousAsTwo) {
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {"abc", 3}, {"中文", 4}, {"你贏了，可敬的對手", 18}, {"……", 4}, {"～！", 4},
      {"Battle 我贏了！", 15}, {"é", 2}, {"ｱ", 1}};
  for (auto [text, width] : cases) EXPECT_EQ(displayWidth(text), width) << text;
}

// Simplified forms whose Traditional characters the tables use or are likely to use. The game's
// texts are Traditional Chinese, so none of these may appear in them.
const std::u32string kSimplified =
    U"与专业丛东丢两严个临为丽举么义乌乐习书买乱亲亿从仪们众会伞传伤伦体侣倾儿兑关兴养"
    U"兽内册写军农冲决况净凉减凛凤凯击凿则刚别剑剧办务动励劲势医华单卫却历厉压厌厨厩参"
    U"双发变叠号吓吗听员呛呜咙响哑啰喷嘘团国图圆圣场坏块坚声壳壶处备复够头夹奖奥妆妈娱"
    U"嬷学宝实审宫宽宾对导寿将尔尽层属岁币帅师帐帜带帮庄庆应废开异弃张弯弹强归当录彻忆"
    U"忏怀态总恋恒恶恼悦悬惊惨惩惭戏战扑执扫扬抢护报拥挡挥换捣摄摆摇撑敌数断无旧时显晓"
    U"晕暂术机权条来构枪柠标栋树样桥梦楼槟横樱欢欧毕气汉汤没泽洁浇济浓涛渍温湿滚满潜澜"
    U"灭灯灵灾点炼烂烛烟烦烧烫热爱爷牵状犹独狮狱猎猪猫猬献环现电画瘾盐监盖盘睁码碍碱礼"
    U"祷离称稳竖竞笔笺笼签简篮籁类粮紧红约级纪纳纸纹纺纽线练绅织终绊经绑结绕给绝统绣继"
    U"绩续绽绿缉缐编缘缝缠缩网罗联聪肤胀胆胶脏脑脚脱脸腾舰艳艺节荣药获萝萤营蓝虽虾补袜"
    U"装裤见观规觅视觉触计认讨让议记讲许论设诀证识诈诉诊试诚话诞诡该语误诱说请诸读课谁"
    U"调谈谎谢谦谱谳贝负财败贪购贴贵费贼赌赏赖赛赞赠赢赶踪车轩转轮软轰轻载轾较辈辉辑输"
    U"辩边达迁过运还这进远违连迟迹选逊遗邮酱释针钉钝钟钢钧钱钵铁铃铅铐铛铜银锁锄锅锈锋"
    U"错锚锤键锯镇镖镜长门闪闭问闯间闻阁队阳阵阶际陆险随隐难雾静页顶顺顽顾顿颁颂预领颗"
    U"题颜额风飘飞饭饮饰饱饼馁马驭驻驾骂骄验骏骑骗鱼鲁鲑鲔鸟鸡鸦鹉鹊鹦鹰麺黄龙龟"
    U"万丰乡亚产价优区刘厂吴孙岛广汇冯尝杨测积贸货赵郑邓陈韩";

// The simplified characters of a text, in order.
std::u32string simplifiedIn(const std::string& text) {
  std::u32string found;
  for (char32_t cp : eng::utf8::codepoints(text))
    if (kSimplified.find(cp) != std::u32string::npos) found.push_back(cp);
  return found;
}

// Words and spellings a Taiwanese player would read as mainland usage, and the one spelling the
// texts keep where Taiwan writes two (秘 over 祕, 精采 over 精彩).
const std::vector<std::string> kMainlandTerms = {
    "便利店", "接口", "我的世界", "北冰洋", "直播間", "前排占位", "收下我的膝蓋", "視頻", "軟件", "網絡",
    "屏幕", "鼠標", "硬盤", "U盤", "打印", "激光", "出租車", "短信", "博客", "默認", "點贊", "祕", "精彩"};

// The terms of kMainlandTerms in a text.
std::vector<std::string> mainlandTermsIn(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& term : kMainlandTerms)
    if (text.find(term) != std::string::npos) found.push_back(term);
  return found;
}

// Every text file the game or the local server reads: the data tables, the language tables and
// the server's content with its question bank (images are skipped: they hold NUL bytes).
TEST(Content, EveryTextFileIsTraditionalChineseInTaiwanUsage) {
  EXPECT_EQ(simplifiedIn("这个问题"), std::u32string(U"这个问题"));
  EXPECT_TRUE(simplifiedIn("這個問題，臺北、台北").empty());
  EXPECT_EQ(mainlandTermsIn("去便利店買鼠標"), (std::vector<std::string>{"便利店", "鼠標"}));
  EXPECT_TRUE(mainlandTermsIn("去超商買滑鼠，真精采").empty());

  const std::string roots[] = {std::string(MORVANE_RES_DIR) + "/src/data", std::string(MORVANE_RES_DIR) + "/language",
                               MORVANE_SERVER_DATA_DIR};
  std::size_t files = 0, questionFiles = 0;
  for (const std::string& root : roots) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.find('\0') != std::string::npos) continue;
      ++files;
      questionFiles += entry.path().parent_path().filename() == "zh_tw_2";
      const std::string name = std::filesystem::relative(entry.path(), root).string();
      std::size_t lineNo = 0, from = 0;
      while (from < content.size()) {
        const std::size_t to = std::min(content.find('\n', from), content.size());
        std::string line = content.substr(from, to - from);
        from = to + 1;
        ++lineNo;
        EXPECT_TRUE(simplifiedIn(line).empty()) << name << ":" << lineNo << ": " << line;
        line.erase(0, line.find_first_not_of(' '));
        EXPECT_TRUE(mainlandTermsIn(line).empty()) << name << ":" << lineNo << ": " << line;
      }
    }
  }
  EXPECT_GE(files, 25u);
  EXPECT_EQ(questionFiles, 7u);  // six categories and the sponsors
}

const std::vector<std::string> kAvatarCodes = {
    "giveup", "tutor", "user_1", "user_2", "user_3", "user_4", "user_5", "user_6", "user_7", "user_8",
    "ronin", "lawyer", "tennis", "street_dancer", "enforcer", "waitress", "singer", "cello", "fiddler",
    "conductor", "apollo", "hermes", "poseidon", "ares", "athena", "gambler", "maid", "little_knight",
    "hunter", "medicine", "paladin", "skateboard", "little_warrior", "bomb", "rocker", "little_nurse",
    "twins", "fighter", "cook", "barber", "geisha", "bunny", "dancer", "miko", "little_samurai", "bizman",
    "ninja", "rain", "double_rapier", "osiris", "anubis", "shu", "hathor", "horus", "priest",
    "photographer", "teacher", "explorer", "nurse", "priest_2", "sniper", "diviner", "soldier", "doctor",
    "prisoner", "artillery", "indian", "native", "bird_rider", "fairy", "devil", "devil_2", "diver",
    "sailor", "tourist_guide", "clerk", "car", "cowboy", "architect", "worker", "firemen", "gang",
    "security", "bounty", "heimdallr", "idunn", "tyr", "thor", "loki", "frigg", "odin"};

bool inRange(const Json& v, double lo, double hi) { return v.is_number() && v >= lo && v <= hi; }

TEST(DataContent, AvatarRowsStandInCampaignOrder) {
  const Json rows = readData("avatar.json");
  ASSERT_EQ(rows.size(), kAvatarCodes.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].value("code", ""), kAvatarCodes[i]) << i + 1;
}

// Rows 11 to 91 are the quest bosses in the order of the stage quests (random opponents are drawn
// up to the current boss's position).
TEST(DataContent, BossRowsFollowTheStageQuests) {
  std::vector<std::string> quests;
  for (const Json& stage : readData("stage.json"))
    for (const Json& quest : stage.value("quest", Json::array())) quests.push_back(quest.value("code", ""));
  EXPECT_EQ(quests, std::vector<std::string>(kAvatarCodes.begin() + 10, kAvatarCodes.end()));
}

// How many lines of each kind a row has: `tutor` and the bosses all five, `giveup` three, starters none.
TEST(DataContent, EveryAvatarHasItsChatLinesWithinTheirWidths) {
  const Json rows = readData("avatar.json");
  const std::vector<std::pair<std::string, std::size_t>> full = {
      {"open", 1}, {"win", 3}, {"draw", 1}, {"lose", 3}, {"last", 1}};
  const std::vector<std::pair<std::string, std::size_t>> placeholder = {
      {"open", 1}, {"win", 0}, {"draw", 1}, {"lose", 0}, {"last", 1}};
  std::size_t lines = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    const std::string code = row.value("code", "");
    const Json chat = row.value("chat", Json::object());
    if (i >= 2 && i < 10) {
      EXPECT_TRUE(chat.empty()) << code;
      continue;
    }
    for (const auto& [kind, count] : i == 0 ? placeholder : full) {
      const Json list = chat.value(kind, Json::array());
      EXPECT_EQ(list.size(), count) << code << " " << kind;
      const int limit = kind == "open" || kind == "last" ? 30 : 18;
      for (const Json& line : list) {
        ASSERT_TRUE(line.is_string()) << code;
        const int width = displayWidth(line.get<std::string>());
        EXPECT_GT(width, 0) << code << " " << kind;
        EXPECT_LE(width, limit) << code << " " << kind << ": " << line.get<std::string>();
        ++lines;
      }
    }
  }
  EXPECT_EQ(lines, 741u);
  EXPECT_EQ(rows[10]["chat"]["last"][0], "你贏了，可敬的對手");
}

TEST(DataContent, FixedRowsKeepTheirNamesAndLooks) {
  const Json rows = readData("avatar.json");
  EXPECT_EQ(rows[0]["name"], "");
  EXPECT_EQ(rows[1]["name"], "教練");
  const double scales[] = {0, 0.51, 0.7, 0.52, 0, 0.47, 0.7, 0.52};
  for (int i = 2; i < 10; ++i) {
    EXPECT_EQ(rows[i]["name"], "參賽者");
    EXPECT_EQ(rows[i].value("status", ""), "normal");
    EXPECT_EQ(rows[i].value("gender", 0), i < 6 ? 1 : 0);
    const double scale = scales[i - 2];
    if (scale > 0) {
      EXPECT_EQ(rows[i]["model"]["scale"], scale) << i + 1;
    } else {
      EXPECT_FALSE(rows[i].contains("model")) << i + 1;
    }
  }
  for (int i = 0; i < 10; ++i)
    for (const char* key : {"article", "music", "price", "gift", "prize", "desc", "dialog"})
      EXPECT_FALSE(rows[i].contains(key)) << i + 1 << " " << key;
}

// A gift's label: the resource's shown name, "x" and the amount ("小福袋x3"); a chat-level step
// unlocks three quick-chat phrases and reads "對話+3".
std::string giftLabel(const std::string& gift, const std::map<std::string, std::string>& itemNames) {
  if (gift == "attr#chatlv=1") return "對話+3";
  const std::size_t hash = gift.find('#'), eq = gift.find('=');
  const std::string code = hash == std::string::npos ? gift.substr(0, eq) : gift.substr(hash + 1, eq - hash - 1);
  auto it = itemNames.find(code);
  return (it == itemNames.end() ? "?" : it->second) + "x" + gift.substr(eq + 1);
}

// The 64 sellable bosses carry a price, a gift and its description; the 17 deities a prize instead.
// Names, looks and bubble offsets of every boss fit the figure frames and stay within their ranges.
TEST(DataContent, BossRowsAreCompleteAndWithinTheirLayoutRanges) {
  const Json rows = readData("avatar.json");
  const Json articles = readData("article.json");
  std::map<std::string, std::string> itemNames;
  for (const Json& item : readData("item.json")) itemNames[item.value("code", "")] = item.value("name", "");
  std::set<std::string> articleCodes;
  for (const Json& a : articles) articleCodes.insert(a.value("code", ""));
  int sellable = 0, deities = 0, white = 0, rotated = 0;
  for (std::size_t i = 10; i < rows.size(); ++i) {
    const Json& row = rows[i];
    const std::string code = row.value("code", "");
    EXPECT_GT(displayWidth(row.value("name", "")), 0) << code;
    EXPECT_TRUE(articleCodes.count(row.value("article", ""))) << code;
    EXPECT_TRUE(row.value("music", "") != "") << code;
    const Json& model = row["model"];
    EXPECT_TRUE(inRange(model["scale"], 0.42, 0.7)) << code;
    EXPECT_TRUE(inRange(model["offset"][0], -15, 60) && inRange(model["offset"][1], -70, 10)) << code;
    EXPECT_TRUE(inRange(row["dialog"][0], -110, 50) && inRange(row["dialog"][1], -30, 90)) << code;
    white += model.value("color", "") == "white";
    if (model.contains("rotation")) {
      ++rotated;
      EXPECT_EQ(code, "diver");
      EXPECT_EQ(model["rotation"], -10);
    }
    if (row.value("gender", 0) == 8) {
      ++deities;
      EXPECT_TRUE(row.contains("prize") && !row.contains("price") && !row.contains("gift")) << code;
      continue;
    }
    ++sellable;
    ASSERT_TRUE(row.contains("price") && row.contains("gift") && !row.contains("prize")) << code;
    EXPECT_EQ(row["price"].value("gem", -1), code == "explorer" ? 1 : 0) << code;
    const std::string gift = row.value("gift", ""), desc = row.value("desc", "");
    const std::string prefix = "★贈品: ";
    ASSERT_EQ(desc.rfind(prefix, 0), 0u) << code;
    EXPECT_EQ(desc, prefix + giftLabel(gift, itemNames)) << code;
  }
  EXPECT_EQ(sellable, 64);
  EXPECT_EQ(deities, 17);
  EXPECT_EQ(white, 1);
  EXPECT_EQ(rotated, 1);
  EXPECT_EQ(rows[34]["code"], "rocker");
  EXPECT_EQ(rows[34]["pic"], Json::object());
}

TEST(DataContent, BackdropRowsAreUniqueAndWithinTheirRanges) {
  const Json rows = readData("article.json");
  ASSERT_EQ(rows.size(), 59u);
  std::set<std::string> codes;
  for (const Json& row : rows) {
    const std::string code = row.value("code", "");
    EXPECT_TRUE(codes.insert(code).second) << code;
    EXPECT_TRUE(inRange(row["scale"], 0.33, 0.9)) << code;
    EXPECT_TRUE(inRange(row["offset"][0], -5, 30) && inRange(row["offset"][1], -30, 5)) << code;
    EXPECT_TRUE(inRange(row["alpha"], 0.2, 0.8)) << code;
  }
  const std::pair<std::size_t, Json> fixed[] = {
      {0, {{"code", "en_1"}, {"scale", 0.5}, {"offset", {10, 0}}, {"alpha", 0.45}}},
      {6, {{"code", "zh_1"}, {"scale", 0.4}, {"offset", {20, 0}}, {"alpha", 0.8}}},
      {24, {{"code", "doctor_1"}, {"scale", 0.9}, {"offset", {30, -5}}, {"alpha", 0.5}}},
      {18, {{"code", "runes_1"}, {"scale", 0.43}, {"offset", {10, -5}}, {"alpha", 0.25}}}};
  for (const auto& [at, row] : fixed) EXPECT_EQ(rows[at], row) << at;
}

// Coins a won stage match brings beyond its entry fee B, on average over every run of answers when
// each answer is right with probability `hit`: twice the fee times the streak factor of the best
// run (1 + 0.2 per answer after the first), rounded up, less the fee.
double expectedWinGain(double bet, int rounds, double hit) {
  double gain = 0;
  for (unsigned run = 0; run < (1u << rounds); ++run) {
    double chance = 1;
    int streak = 0, best = 0;
    for (int r = 0; r < rounds; ++r) {
      const bool right = run >> r & 1u;
      chance *= right ? hit : 1 - hit;
      streak = right ? streak + 1 : 0;
      best = std::max(best, streak);
    }
    const double factor = best < 1 ? 1 : 1 + (best - 1) * 0.2;
    gain += chance * (std::ceil(2 * bet * factor) - bet);
  }
  return gain;
}

// Buying a boss's avatar with the coins won against it takes 3 to 10 good wins (70 % of the answers
// right) in every city, so later cities ask for no more play than earlier ones.
TEST(Content, EveryBossPriceTakesAFewGoodWinsAtItsOwnBet) {
  EXPECT_DOUBLE_EQ(expectedWinGain(100, 5, 1), 260);  // five right: 2 × 100 × 1.8 − 100
  EXPECT_DOUBLE_EQ(expectedWinGain(100, 4, 0), 100);

  const Json rules = readData("rule.json");
  std::map<std::string, Json> avatars;
  for (const Json& row : readData("avatar.json")) avatars[row.value("code", "")] = row;
  int priced = 0;
  for (const Json& stage : readData("stage.json")) {
    for (const Json& quest : stage.value("quest", Json::array())) {
      const Json& avatar = avatars[quest.value("code", "")];
      const double price = avatar.contains("price") ? avatar["price"].value("coin", 0.0) : 0;
      if (price <= 0) continue;
      ++priced;
      const Json& rule = rules.at(std::to_string(quest.value("rlv", 0)));
      const double wins = price / expectedWinGain(rule.value("bet", 0.0), rule.value("round", 0), 0.7);
      EXPECT_GE(wins, 3) << stage.value("code", "") << "/" << quest.value("code", "");
      EXPECT_LE(wins, 10) << stage.value("code", "") << "/" << quest.value("code", "");
    }
  }
  EXPECT_EQ(priced, 64);
}

// The lists of the bullet-comment table, as the panel walks them: role, state, then tag or standing.
const std::vector<std::string> kBarrLists = {
    "player.lobby.mid", "player.lobby.right", "player.room.mid", "player.room.right.win",
    "player.room.right.draw", "player.room.right.lose", "player.fin.mid.win", "player.fin.mid.draw",
    "player.fin.mid.lose", "player.fin.right.win", "player.fin.right.draw", "player.fin.right.lose",
    "host.lobby.mid", "host.lobby.left", "host.lobby.right", "host.room.mid", "host.room.win",
    "host.room.draw", "host.room.lose", "host.fin.mid", "host.fin.win", "host.fin.draw", "host.fin.lose",
    "audience.lobby.mid", "audience.lobby.left", "audience.lobby.right", "audience.room.mid",
    "audience.room.win", "audience.room.draw", "audience.room.lose", "audience.fin.mid",
    "audience.fin.win", "audience.fin.draw", "audience.fin.lose"};

void collectLists(const Json& node, const std::string& path, std::vector<std::string>& paths) {
  if (node.is_array()) {
    paths.push_back(path);
    return;
  }
  for (const auto& [key, child] : node.items()) collectLists(child, path.empty() ? key : path + "." + key, paths);
}

// A phrase travels as "<name>: " (plus a quoted seat name) and the phrase, cut to 30 characters, so
// phrases stay within 20 columns; every slot is a list holding just its text (no bubble style).
TEST(DataContent, BulletCommentListsHoldSixShortPhrasesEach) {
  const Json barr = readData("barr.json");
  std::vector<std::string> paths;
  collectLists(barr, "", paths);
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
            std::set<std::string>(kBarrLists.begin(), kBarrLists.end()));
  EXPECT_EQ(paths.size(), 34u);
  std::set<std::string> distinct;
  std::size_t slots = 0;
  for (const std::string& path : kBarrLists) {
    std::string pointer = "/" + path;
    for (char& c : pointer)
      if (c == '.') c = '/';
    const Json& list = barr.at(Json::json_pointer(pointer));
    ASSERT_EQ(list.size(), 6u) << path;
    for (const Json& phrase : list) {
      ASSERT_TRUE(phrase.is_array() && phrase.size() == 1 && phrase[0].is_string()) << path;
      const std::string text = phrase[0];
      EXPECT_GT(displayWidth(text), 0) << path;
      EXPECT_LE(displayWidth(text), 20) << path << ": " << text;
      distinct.insert(text);
      ++slots;
    }
  }
  EXPECT_EQ(slots, 204u);
  EXPECT_GE(distinct.size(), 192u);
  const Json& right = barr["player"]["room"]["right"];
  EXPECT_EQ(right["win"], right["draw"]);
  EXPECT_EQ(right["win"], right["lose"]);
}

// Quick-chat lines show in a player's portrait bubble, as wide as an opponent's closing line.
TEST(DataContent, QuickChatHasEightDistinctShortLinesPerList) {
  const Json chat = readData("chat.json");
  std::set<std::string> distinct;
  for (const char* list : {"win", "draw", "lose"}) {
    ASSERT_TRUE(chat.contains(list)) << list;
    ASSERT_EQ(chat[list].size(), 8u) << list;
    for (const Json& line : chat[list]) {
      ASSERT_TRUE(line.is_string()) << list;
      const std::string text = line;
      EXPECT_GT(displayWidth(text), 0) << list;
      EXPECT_LE(displayWidth(text), 18) << list << ": " << text;
      distinct.insert(text);
    }
  }
  EXPECT_EQ(distinct.size(), 24u);
}

}  // namespace
