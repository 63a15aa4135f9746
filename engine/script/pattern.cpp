// The string library's pattern functions (find, match, gmatch, gsub) with the language's pattern
// rules, written so that each step of the matcher is charged to the call's budget: a pattern that
// backtracks without end runs out of budget like a loop does. Strings from Lua end in a zero byte,
// which the matcher reads at the end of the subject and of the pattern, as the language's own does.
#include <cctype>
#include <cstddef>
#include <cstring>

#include <lua.hpp>

#include "engine/script/budget.hpp"

namespace eng::script::detail {

namespace {

constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
constexpr int kMaxDepth = 200;  // nested matcher calls: "pattern too complex" beyond
// Both marks are negative, so they can't be mistaken for a capture's length.
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;
constexpr std::uint64_t kChargeEvery = 256;  // steps gathered before they are charged

// The state of one search. Captures below `level` are in use, `depth` counts down the nested calls
// still allowed, and `steps` holds work not yet charged. The pointers go into Lua strings, which
// must stay reachable for as long as the state is used.
struct MatchState {
  const char* srcInit;
  const char* srcEnd;
  const char* patEnd;
  lua_State* L;
  int depth;
  int level;
  std::uint64_t steps;
  struct {
    const char* init;
    std::ptrdiff_t len;
  } capture[kMaxCaptures];
};

void step(MatchState& ms, std::uint64_t n = 1) {
  ms.steps += n;
  if (ms.steps >= kChargeEvery) {
    // The count is cleared first because charge may not return. With 250 gathered, a step of 10
    // charges 260 and leaves 0.
    const std::uint64_t due = ms.steps;
    ms.steps = 0;
    charge(ms.L, due);
  }
}

// Charges the remainder below the threshold. It runs before results or a replacement are handled,
// so that many short matches still add up.
void settle(MatchState& ms) {
  if (ms.steps > 0) charge(ms.L, ms.steps);
  ms.steps = 0;
}

// The <cctype> functions need a value in the unsigned char range; a plain char may be negative.
unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// Turns the digit of a back reference into an index: '1' gives 0. '0' gives -1 and is refused, as
// is a capture that is still open, like the one in "(a%1)". luaL_error does not return.
int checkCapture(MatchState& ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms.level || ms.capture[l].len == kUnfinished)
    return luaL_error(ms.L, "invalid capture index %%%d", l + 1);
  return l;
}

// Finds the innermost open capture by searching from the last one opened: in "((a)b)" the first
// ')' closes capture 1 and the second capture 0.
int captureToClose(MatchState& ms) {
  int level = ms.level;
  for (level--; level >= 0; level--)
    if (ms.capture[level].len == kUnfinished) return level;
  return luaL_error(ms.L, "invalid pattern capture");
}

// Returns the place just after one pattern item, where a quantifier may stand: for "%d+" and
// "[a-z]+" that is the '+'.
const char* classEnd(MatchState& ms, const char* p) {
  switch (*p++) {
    case kEsc:
      if (p == ms.patEnd) luaL_error(ms.L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // the first character of a set may be ']'
        if (p == ms.patEnd) luaL_error(ms.L, "malformed pattern (missing ']')");
        // An escaped character is skipped whole, so "%]" does not close the set.
        if (*(p++) == kEsc && p < ms.patEnd) p++;
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

// An upper-case class letter inverts the test: 'D' accepts what 'd' does not. A character that
// names no class stands for itself and returns before the inversion, so "%." matches a dot.
bool matchClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;  // the zero byte (an old form)
    default: return cl == c;
  }
  return std::isupper(cl) ? !res : res;
}

// p points at '[', ec at the closing ']'.
bool matchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEsc) {
      p++;
      if (matchClass(c, uc(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      // A range: p moves to its upper bound, with the lower one two back. A '-' right before the
      // closing ']' fails the test above and is literal, so "[a-]" accepts 'a' and '-'.
      p += 2;
      if (uc(*(p - 2)) <= c && c <= uc(*p)) return sig;
    } else if (uc(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

// Tests one subject byte against the item from p to ep. The end of the subject matches nothing, so
// even '.' can't take the terminating zero byte.
bool singleMatch(MatchState& ms, const char* s, const char* p, const char* ep) {
  if (s >= ms.srcEnd) return false;
  const int c = uc(*s);
  switch (*p) {
    case '.': return true;
    case kEsc: return matchClass(c, uc(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return uc(*p) == c;
  }
}

const char* match(MatchState& ms, const char* s, const char* p);

const char* matchBalance(MatchState& ms, const char* s, const char* p) {
  if (p >= ms.patEnd - 1) luaL_error(ms.L, "malformed pattern (missing arguments to '%%b')");
  if (s >= ms.srcEnd || *s != *p) return nullptr;
  // The closing character is tested before the opening one, so a pair of equal characters closes
  // at the second. For "%b()" on "(a(b)c)d" the count goes 1, 2, 1, 0 and the result points at
  // 'd'.
  const char b = *p, e = *(p + 1);
  int open = 1;
  const char* from = s;
  while (++s < ms.srcEnd) {
    if (*s == e) {
      if (--open == 0) {
        step(ms, static_cast<std::uint64_t>(s - from));
        return s + 1;
      }
    } else if (*s == b) {
      open++;
    }
  }
  step(ms, static_cast<std::uint64_t>(s - from));
  return nullptr;
}

const char* maxExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (singleMatch(ms, s + i, p, ep)) i++;
  step(ms, static_cast<std::uint64_t>(i));
  // For "a*ab" on "aab" the item first takes both 'a's and the rest fails at 'b'; with one given
  // back, "ab" matches. ep is the quantifier, so the rest starts at ep + 1.
  for (; i >= 0; i--) {  // the longest first, one shorter each time
    if (const char* res = match(ms, s + i, ep + 1)) return res;
  }
  return nullptr;
}

// Tries the rest of the pattern first and takes one more byte each time it fails. The call to
// match charges each round.
const char* minExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = match(ms, s, ep + 1)) return res;
    if (!singleMatch(ms, s, p, ep)) return nullptr;
    s++;
  }
}

// Matches the rest of the pattern inside this call, so that a failure can drop the capture again
// before another alternative is tried. Captures therefore use up nesting depth.
const char* startCapture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what) {
  if (ms.level >= kMaxCaptures) luaL_error(ms.L, "too many captures");
  ms.capture[ms.level].init = s;
  ms.capture[ms.level].len = what;
  ms.level++;
  const char* res = match(ms, s, p);
  if (!res) ms.level--;
  return res;
}

const char* endCapture(MatchState& ms, const char* s, const char* p) {
  const int l = captureToClose(ms);
  ms.capture[l].len = s - ms.capture[l].init;
  const char* res = match(ms, s, p);
  // Reopened on failure, so that a longer or shorter attempt can close it at another place.
  if (!res) ms.capture[l].len = kUnfinished;
  return res;
}

const char* matchCapture(MatchState& ms, const char* s, int l) {
  l = checkCapture(ms, l);
  const auto len = static_cast<std::size_t>(ms.capture[l].len);
  step(ms, len);
  if (static_cast<std::size_t>(ms.srcEnd - s) >= len && std::memcmp(ms.capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

// Returns the end of the match of the pattern from p at s, or null. Plain items go round the loop;
// captures and quantifiers match the rest of the pattern in nested calls, so their result is the
// final one and leaves the loop with `next` false.
const char* match(MatchState& ms, const char* s, const char* p) {
  if (ms.depth-- == 0) luaL_error(ms.L, "pattern too complex");
  step(ms);
  while (p != ms.patEnd) {
    bool next = false;  // true: go on with the pattern at p from s
    switch (*p) {
      case '(':
        s = *(p + 1) == ')' ? startCapture(ms, s, p + 2, kPosition) : startCapture(ms, s, p + 1, kUnfinished);
        break;
      case ')': s = endCapture(ms, s, p + 1); break;
      case '$':
        // '$' is an anchor at the very end of the pattern; elsewhere it is an ordinary character.
        if (p + 1 != ms.patEnd) goto single;
        s = s == ms.srcEnd ? s : nullptr;
        break;
      case kEsc:
        switch (*(p + 1)) {
          case 'b':
            s = matchBalance(ms, s, p + 2);
            if (s) {
              p += 4;
              next = true;
            }
            break;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(ms.L, "missing '[' after '%%f' in pattern");
            const char* ep = classEnd(ms, p);
            const char previous = s == ms.srcInit ? '\0' : *(s - 1);
            const char current = s < ms.srcEnd ? *s : '\0';
            // A frontier takes no bytes: the byte before s must be outside the set and the one at
            // s inside it, with a zero byte standing in at either end of the subject. On " hi",
            // "%f[%w]" matches just before 'h'.
            if (!matchBracketClass(uc(previous), p, ep - 1) && matchBracketClass(uc(current), p, ep - 1)) {
              p = ep;
              next = true;
            } else {
              s = nullptr;
            }
            break;
          }
          case '0': case '1': case '2': case '3': case '4':
          case '5': case '6': case '7': case '8': case '9':
            s = matchCapture(ms, s, uc(*(p + 1)));
            if (s) {
              p += 2;
              next = true;
            }
            break;
          default: goto single;
        }
        break;
      default:
      single: {
        const char* ep = classEnd(ms, p);
        const char q = ep < ms.patEnd ? *ep : '\0';
        if (!singleMatch(ms, s, p, ep)) {
          if (q == '*' || q == '?' || q == '-') {  // the item may match nothing
            p = ep + 1;
            next = true;
          } else {
            s = nullptr;
          }
        } else {
          switch (q) {
            case '?':
              // Tries with the item taken first; if the rest then fails, the loop goes on as if
              // the item were not there.
              if (const char* res = match(ms, s + 1, ep + 1)) {
                s = res;
              } else {
                p = ep + 1;
                next = true;
              }
              break;
            case '+': s = maxExpand(ms, s + 1, p, ep); break;
            case '*': s = maxExpand(ms, s, p, ep); break;
            case '-': s = minExpand(ms, s, p, ep); break;
            default:
              s++;
              p = ep;
              next = true;
          }
        }
      }
    }
    if (!next) break;
    step(ms);
  }
  ms.depth++;
  return s;
}

// Pushes capture i (the whole match when there are none and i is 0); its length, or kPosition.
std::ptrdiff_t pushCapture(MatchState& ms, int i, const char* s, const char* e) {
  // Without captures, index 0 is the whole match, so "%1" in a replacement then means the same as
  // "%0".
  if (i >= ms.level) {
    if (i != 0) luaL_error(ms.L, "invalid capture index %%%d", i + 1);
    lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));
    return e - s;
  }
  const std::ptrdiff_t l = ms.capture[i].len;
  // A pattern such as "(a" matches with its capture still open; the error comes here, when the
  // capture is read.
  if (l == kUnfinished) luaL_error(ms.L, "unfinished capture");
  if (l == kPosition) {
    lua_pushinteger(ms.L, static_cast<lua_Integer>(ms.capture[i].init - ms.srcInit) + 1);
  } else {
    lua_pushlstring(ms.L, ms.capture[i].init, static_cast<std::size_t>(l));
  }
  return l;
}

int pushCaptures(MatchState& ms, const char* s, const char* e) {
  // find passes a null s, since it reports positions instead: without captures nothing is pushed
  // then, while the other callers get the whole match.
  const int n = (ms.level == 0 && s) ? 1 : ms.level;
  luaL_checkstack(ms.L, n, "too many captures");
  for (int i = 0; i < n; i++) pushCapture(ms, i, s, e);
  return n;
}

void prepare(MatchState& ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
  ms.L = L;
  ms.depth = kMaxDepth;
  ms.srcInit = s;
  ms.srcEnd = s + ls;
  ms.patEnd = p + lp;
  ms.steps = 0;
  ms.level = 0;
}

// Run before each attempt. Old captures need no clearing, as level 0 puts them out of use, and an
// iterator whose last call failed gets its full depth back.
void restart(MatchState& ms) {
  ms.level = 0;
  ms.depth = kMaxDepth;
}

bool noSpecials(const char* p, std::size_t l) {
  std::size_t upto = 0;
  do {  // the pattern may hold zero bytes
    // strpbrk stops at a zero byte, so each stretch between zero bytes is searched in turn. For
    // the three bytes 'a', 0, 'b', upto goes 0, 2, 4.
    if (std::strpbrk(p + upto, kSpecials)) return false;
    upto += std::strlen(p + upto) + 1;
  } while (upto <= l);
  return true;
}

// The first place of `needle` in `hay`, every byte compared charged.
const char* findPlain(MatchState& ms, const char* hay, std::size_t lh, const char* needle, std::size_t ln) {
  if (ln == 0) return hay;
  if (ln > lh) return nullptr;
  // With 5 bytes to search and a needle of 2, end is hay + 4 and the starts tried are 0 to 3.
  const char* end = hay + (lh - ln) + 1;  // the last start + 1
  for (const char* at = hay; at < end;) {
    const char* first = static_cast<const char*>(std::memchr(at, *needle, static_cast<std::size_t>(end - at)));
    // Bytes passed over by memchr cost one step per 16, plus one: 40 bytes cost 3.
    step(ms, static_cast<std::uint64_t>((first ? first : end) - at) / 16 + 1);
    if (!first) return nullptr;
    std::size_t same = 1;
    while (same < ln && first[same] == needle[same]) same++;
    step(ms, same);
    if (same == ln) return first;
    at = first + 1;
  }
  return nullptr;
}

// Gives a position counted from 1; negative ones count from the end. For length 5, -2 gives 4, and
// 0 and -9 give 1. A position past the end is returned as it is, for the caller to check.
std::size_t startIndex(lua_State* L, int arg, std::size_t len) {
  const lua_Integer pos = luaL_optinteger(L, arg, 1);
  if (pos > 0) return static_cast<std::size_t>(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(len)) return 1;
  return len + static_cast<std::size_t>(pos) + 1;
}

int findOrMatch(lua_State* L, bool find) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = startIndex(L, 3, ls) - 1;
  // A start just after the last byte is still allowed, where an empty match can succeed.
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }
  MatchState ms;
  prepare(ms, L, s, ls, p, lp);
  if (find && (lua_toboolean(L, 4) || noSpecials(p, lp))) {
    const char* at = findPlain(ms, s + init, ls - init, p, lp);
    settle(ms);
    if (at) {
      lua_pushinteger(L, static_cast<lua_Integer>(at - s) + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(at - s + static_cast<std::ptrdiff_t>(lp)));
      return 2;
    }
  } else {
    const char* s1 = s + init;
    // The '^' is cut off here and the loop below then runs once.
    const bool anchor = *p == '^';
    if (anchor) {
      p++;
      lp--;
      ms.patEnd = p + lp;
    }
    do {
      restart(ms);
      if (const char* e = match(ms, s1, p)) {
        settle(ms);
        if (find) {
          lua_pushinteger(L, static_cast<lua_Integer>(s1 - s) + 1);
          // The end offset counted from 0 equals the last matched position counted from 1: "ell"
          // in "hello" gives 2 and 4.
          lua_pushinteger(L, static_cast<lua_Integer>(e - s));
          return pushCaptures(ms, nullptr, nullptr) + 2;
        }
        return pushCaptures(ms, s1, e);
      }
    } while (s1++ < ms.srcEnd && !anchor);
    settle(ms);
  }
  luaL_pushfail(L);
  return 1;
}

int strFind(lua_State* L) { return findOrMatch(L, true); }
int strMatch(lua_State* L) { return findOrMatch(L, false); }

struct GMatchState {
  const char* src;
  const char* p;
  const char* lastMatch;
  MatchState ms;
};

int gmatchNext(lua_State* L) {
  auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
  // The iterator may be called from another coroutine than the one that made it; charges, errors
  // and results belong to the caller.
  gm->ms.L = L;
  for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
    restart(gm->ms);
    const char* e = match(gm->ms, src, gm->p);
    // An empty match where the last one ended is skipped, or the iterator would stand still. "a*"
    // on "ab" gives "a", then "" at the end.
    if (e && e != gm->lastMatch) {
      settle(gm->ms);
      gm->src = gm->lastMatch = e;
      return pushCaptures(gm->ms, src, e);
    }
  }
  settle(gm->ms);
  return 0;
}

int strGmatch(lua_State* L) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = startIndex(L, 3, ls) - 1;
  lua_settop(L, 2);  // the subject and the pattern stay alive as upvalues
  auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
  if (init > ls) init = ls + 1;  // no match at all
  prepare(gm->ms, L, s, ls, p, lp);
  gm->src = s + init;
  // A leading '^' is not removed here, so the matcher takes it as a literal character.
  gm->p = p;
  gm->lastMatch = nullptr;
  lua_pushcclosure(L, gmatchNext, 3);
  return 1;
}

// The replacement text with its %0 to %9 and %% filled in.
void addText(MatchState& ms, luaL_Buffer& b, const char* s, const char* e) {
  lua_State* L = ms.L;
  std::size_t l = 0;
  // A number given as the replacement is turned into its text in place.
  const char* news = lua_tolstring(L, 3, &l);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(news, kEsc, l))) != nullptr) {
    luaL_addlstring(&b, news, static_cast<std::size_t>(p - news));
    p++;
    if (*p == kEsc) {
      luaL_addchar(&b, *p);
    } else if (*p == '0') {
      luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
    } else if (std::isdigit(uc(*p))) {
      pushCapture(ms, *p - '1', s, e);
      luaL_addvalue(&b);  // a position capture goes in as its text
    } else {
      // A lone '%' at the end also lands here, as the byte after it is the terminating zero.
      luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
    }
    l -= static_cast<std::size_t>(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(&b, news, l);
}

// Adds the replacement of the match s..e; false when the match itself is kept.
bool addValue(MatchState& ms, luaL_Buffer& b, const char* s, const char* e, int tr) {
  lua_State* L = ms.L;
  if (tr == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int n = pushCaptures(ms, s, e);
    lua_call(L, n, 1);
  } else if (tr == LUA_TTABLE) {
    pushCapture(ms, 0, s, e);
    lua_gettable(L, 3);
  } else {
    addText(ms, b, s, e);
    return true;
  }
  // nil or false from the function or table keeps the matched text.
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(&b);
  return true;
}

int strGsub(lua_State* L) {
  std::size_t srcl = 0, lp = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastMatch = nullptr;
  const int tr = lua_type(L, 3);
  // The default limit is the most matches there can be: one at each byte and one at the end.
  const lua_Integer maxN = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
  const bool anchor = *p == '^';
  lua_Integer n = 0;
  bool changed = false;
  luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                   "string/function/table");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  MatchState ms;
  prepare(ms, L, src, srcl, p, lp);
  while (n < maxN) {
    restart(ms);
    const char* e = match(ms, src, p);
    if (e && e != lastMatch) {
      n++;
      // A replacement function runs under the same budget, so the work so far is charged before
      // it.
      settle(ms);
      changed = addValue(ms, b, src, e, tr) || changed;
      src = lastMatch = e;
    } else if (src < ms.srcEnd) {
      // No new match here: one byte is copied as it is and the next place is tried.
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  settle(ms);
  // When no replacement was made, the subject itself is returned and the buffer is left unused.
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace

void installPatternFunctions(lua_State* L) {
  const luaL_Reg fns[] = {{"find", strFind}, {"match", strMatch}, {"gmatch", strGmatch}, {"gsub", strGsub}};
  for (const luaL_Reg& fn : fns) {
    lua_pushcfunction(L, fn.func);
    // The pushed function is on top, so the table is at -2; setfield pops the function and the
    // stack ends as it began.
    lua_setfield(L, -2, fn.name);
  }
}

}  // namespace eng::script::detail
