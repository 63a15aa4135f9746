#include "engine/script/script.hpp"

#include <boost/context/fiber.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <exception>
#include <unordered_set>

#include <lua.hpp>

#include "engine/core/fiber_stack.hpp"
#include "engine/script/budget.hpp"

namespace eng::script {

namespace ctx = boost::context;

namespace {

constexpr std::size_t kLuaStackSize = 1024 * 1024;
constexpr int kHookEvery = 1000;  // instructions between budget checks
constexpr int kMaxDepth = 200;    // nesting of a converted value

using fiber::asanFinishSwitch;
using fiber::asanStartSwitch;

struct StackBounds {
  const void* bottom = nullptr;
  std::size_t size = 0;
};

// Runs `fn` to its end on a fresh stack of its own and comes back; `fn` must not throw.
void onLuaStack(const std::function<void()>& fn) {
  StackBounds bounds;
  StackBounds caller;
  fiber::GuardedStack stack(kLuaStackSize, &bounds.bottom, &bounds.size);
  ctx::fiber fiber(std::allocator_arg, std::move(stack), [&](ctx::fiber&& back) {
    asanFinishSwitch(nullptr, &caller.bottom, &caller.size);
    fn();
    asanStartSwitch(nullptr, caller.bottom, caller.size);
    return std::move(back);
  });
  void* fake = nullptr;
  asanStartSwitch(&fake, bounds.bottom, bounds.size);
  std::move(fiber).resume();
  asanFinishSwitch(fake, nullptr, nullptr);
}

}  // namespace

using Clock = std::chrono::steady_clock;

struct State {
  lua_State* L = nullptr;
  Options options;
  std::size_t used = 0;
  std::uint64_t spent = 0;
  Clock::time_point deadline{};
  const char* exhausted = nullptr;  // why the call ran out, once it has

  ~State() {
    // No finalizer can be set, so closing only frees; still on the runner's stack.
    if (L) {
      spent = 0;
      exhausted = nullptr;
      deadline = Clock::now() + std::chrono::milliseconds(100);
      onLuaStack([this] { lua_close(L); });
    }
  }
};

namespace {

void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* st = static_cast<State*>(ud);
  const std::size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    st->used -= old;
    return nullptr;
  }
  if (st->used - old + nsize > st->options.memoryCap) return nullptr;  // Lua raises "not enough memory"
  void* p = std::realloc(ptr, nsize);
  if (p) st->used = st->used - old + nsize;
  return p;
}

State& stateOf(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<State*>(ud);
}

void countHook(lua_State* L, lua_Debug*);

// Ends the call: every instruction of this thread fails from now on, and every function that
// catches errors raises this one again, so the error reaches the runner whatever the code does.
[[noreturn]] void exhaust(lua_State* L, State& st, const char* why) {
  if (!st.exhausted) st.exhausted = why;
  lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "%s", st.exhausted);
  std::abort();  // luaL_error does not return
}

void spend(lua_State* L, State& st, std::uint64_t steps) {
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - st.spent;
  st.spent += steps < room ? steps : room;
  if (st.exhausted) exhaust(L, st, st.exhausted);
  if (st.spent > st.options.instructionBudget) exhaust(L, st, "instruction budget exhausted");
  if (Clock::now() > st.deadline) exhaust(L, st, "time budget exhausted");
}

void countHook(lua_State* L, lua_Debug*) {
  const int count = lua_gethookcount(L);
  spend(L, stateOf(L), static_cast<std::uint64_t>(count > 0 ? count : 1));
}

// Passes its arguments on, unless the call ran out: then the error goes on up.
int passOn(lua_State* L) {
  State& st = stateOf(L);
  if (st.exhausted) exhaust(L, st, st.exhausted);
  return lua_gettop(L);
}

// table.move copies in C: it runs in slices, each charged, so that a huge range runs out of budget
// or time like a loop. Slices go from the end when the ranges overlap with the destination later.
int chargedMove(lua_State* L) {
  constexpr lua_Integer kSlice = 4096;
  const lua_Integer f = luaL_checkinteger(L, 2), e = luaL_checkinteger(L, 3), t = luaL_checkinteger(L, 4);
  const int args = lua_isnoneornil(L, 5) ? 4 : 5;
  lua_settop(L, args);
  const auto move = [&](lua_Integer from, lua_Integer to, lua_Integer dest) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushinteger(L, from);
    lua_pushinteger(L, to);
    lua_pushinteger(L, dest);
    if (args == 5) lua_pushvalue(L, 5);
    lua_call(L, args, 0);
  };
  if (e < f) {
    move(f, e, t);  // nothing to copy: the library's own checks
  } else {
    luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
    const lua_Integer n = e - f + 1;
    luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
    const bool backwards = t > f && t <= e;
    for (lua_Integer done = 0; done < n;) {
      const lua_Integer len = std::min(kSlice, n - done);
      const lua_Integer from = backwards ? e - done - len + 1 : f + done;
      spend(L, stateOf(L), static_cast<std::uint64_t>(len));
      move(from, from + len - 1, t + (from - f));
      done += len;
    }
  }
  lua_pushvalue(L, args == 5 ? 5 : 1);
  return 1;
}

// A message handler of xpcall, run in place of the code's own. The budget error is raised from the
// count hook, where Lua runs no further hooks until the error is caught: the code's handler would
// run unbounded then, so it is not run for that error.
int guardedHandler(lua_State* L) {
  lua_settop(L, 2);  // the code's handler, the error
  if (stateOf(L).exhausted) return 1;
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 1, 1);
  return 1;
}

// Wraps what catches errors so that running out passes through it, and refuses finalizers. Written
// in Lua so that the wrapped functions stay yieldable. A coroutine that ran out is never closed:
// closing runs its pending closing handlers, and for the same reason as above they would run with
// no hook; coroutine.wrap is written here for that, on create and resume.
constexpr const char* kGuards = R"(
local passOn, guardedHandler, pcall, xpcall, create, resume, close, setmetatable, rawget, type, error = ...
_G.pcall = function(...) return passOn(pcall(...)) end
_G.xpcall = function(f, msgh, ...)
  if type(msgh) ~= "function" then return passOn(xpcall(f, msgh, ...)) end
  return passOn(xpcall(f, function(e) return guardedHandler(msgh, e) end, ...))
end
coroutine.resume = function(...) return passOn(resume(...)) end
coroutine.close = function(co) passOn() return passOn(close(co)) end
local function unwrap(co, ok, ...)
  passOn()
  if ok then return ... end
  local err = ...
  close(co)
  passOn()
  error(err, type(err) == "string" and 2 or 0)
end
coroutine.wrap = function(f)
  local co = create(f)
  return function(...) return unwrap(co, resume(co, ...)) end
end
_G.setmetatable = function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then error("finalizers (__gc) are not allowed", 2) end
  return setmetatable(t, mt)
end
)";

int sandboxPrint(lua_State* L) {
  const int n = lua_gettop(L);
  std::string line;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) line += '\t';
    std::size_t len = 0;
    const char* s = luaL_tolstring(L, i, &len);
    line.append(s, len);
    lua_pop(L, 1);
  }
  State& st = stateOf(L);
  if (st.options.print) {
    try {
      st.options.print(line);
    } catch (const std::exception&) {
      // A failing log sink loses the line; the code goes on.
    }
  }
  return 0;
}

// `load` that accepts text only and keeps its chunk inside the sandbox.
int sandboxLoad(lua_State* L) {
  const int n = lua_gettop(L);
  lua_settop(L, n < 4 ? 3 : 4);  // keep "no env given" apart from an explicit nil env
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return passOn(L);  // a reader that ran out does not leave `load` with a mere failure
}

int openSandbox(lua_State* L) {
  const luaL_Reg libs[] = {{LUA_GNAME, luaopen_base},         {LUA_STRLIBNAME, luaopen_string},
                           {LUA_TABLIBNAME, luaopen_table},   {LUA_MATHLIBNAME, luaopen_math},
                           {LUA_UTF8LIBNAME, luaopen_utf8},   {LUA_COLIBNAME, luaopen_coroutine}};
  for (const luaL_Reg& lib : libs) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  lua_pushglobaltable(L);
  lua_pushnil(L);
  lua_setfield(L, -2, "dofile");
  lua_pushnil(L);
  lua_setfield(L, -2, "loadfile");
  lua_pushnil(L);
  lua_setfield(L, -2, "require");
  lua_pushcfunction(L, sandboxPrint);
  lua_setfield(L, -2, "print");
  lua_getfield(L, -1, "load");
  lua_pushcclosure(L, sandboxLoad, 1);
  lua_setfield(L, -2, "load");
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  detail::installPatternFunctions(L);
  lua_pop(L, 1);
  lua_getfield(L, -1, LUA_TABLIBNAME);
  lua_getfield(L, -1, "move");
  lua_pushcclosure(L, chargedMove, 1);
  lua_setfield(L, -2, "move");
  lua_pop(L, 1);
  const int g = lua_gettop(L);
  if (luaL_loadbufferx(L, kGuards, std::char_traits<char>::length(kGuards), "=sandbox", "t") != LUA_OK) lua_error(L);
  lua_pushcfunction(L, passOn);
  lua_pushcfunction(L, guardedHandler);
  for (const char* name : {"pcall", "xpcall"}) lua_getfield(L, g, name);
  lua_getfield(L, g, LUA_COLIBNAME);
  const int co = lua_gettop(L);
  for (const char* name : {"create", "resume", "close"}) lua_getfield(L, co, name);
  lua_remove(L, co);
  for (const char* name : {"setmetatable", "rawget", "type", "error"}) lua_getfield(L, g, name);
  lua_call(L, 11, 0);
  lua_getfield(L, -1, LUA_MATHLIBNAME);
  lua_getfield(L, -1, "randomseed");
  lua_pushinteger(L, static_cast<lua_Integer>(stateOf(L).options.seed));
  lua_call(L, 1, 0);
  lua_pop(L, 2);
  return 0;
}

// Lua to JSON; raises a Lua error for a cycle or a value nested too deep.
Json toJson(lua_State* L, int idx, int depth, std::unordered_set<const void*>& open) {
  idx = lua_absindex(L, idx);
  switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) return static_cast<std::int64_t>(lua_tointeger(L, idx));
      return lua_tonumber(L, idx);
    case LUA_TSTRING: {
      std::size_t len = 0;
      const char* s = lua_tolstring(L, idx, &len);
      return std::string(s, len);
    }
    case LUA_TTABLE: break;
    default: return nullptr;
  }
  if (depth >= kMaxDepth) luaL_error(L, "value nested deeper than %d levels", kMaxDepth);
  const void* id = lua_topointer(L, idx);
  if (!open.insert(id).second) luaL_error(L, "value refers to itself");
  luaL_checkstack(L, 4, "value too large");
  const lua_Unsigned n = lua_rawlen(L, idx);
  lua_Unsigned keys = 0;
  bool list = n > 0;
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    ++keys;
    if (!lua_isinteger(L, -2) || lua_tointeger(L, -2) < 1 || static_cast<lua_Unsigned>(lua_tointeger(L, -2)) > n)
      list = false;
    lua_pop(L, 1);
  }
  list = list && keys == n;
  Json out = list ? Json::array() : Json::object();
  if (list) {
    for (lua_Unsigned i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
      out.push_back(toJson(L, -1, depth + 1, open));
      lua_pop(L, 1);
    }
  } else {
    lua_pushnil(L);
    while (lua_next(L, idx)) {
      const int t = lua_type(L, -1);
      const int kt = lua_type(L, -2);
      if (t != LUA_TFUNCTION && t != LUA_TUSERDATA && t != LUA_TLIGHTUSERDATA && t != LUA_TTHREAD &&
          (kt == LUA_TSTRING || kt == LUA_TNUMBER || kt == LUA_TBOOLEAN)) {
        std::string key;
        if (kt == LUA_TBOOLEAN) {
          key = lua_toboolean(L, -2) ? "true" : "false";
        } else {
          lua_pushvalue(L, -2);  // a copy: converting the key itself would upset lua_next
          std::size_t len = 0;
          const char* s = lua_tolstring(L, -1, &len);
          key.assign(s, len);
          lua_pop(L, 1);
        }
        out[key] = toJson(L, -1, depth + 1, open);
      }
      lua_pop(L, 1);
    }
  }
  open.erase(id);
  return out;
}

void pushJson(lua_State* L, const Json& v, bool readOnly);

int refuseWrite(lua_State* L) { return luaL_error(L, "attempt to change a read-only record"); }

void pushTable(lua_State* L, const Json& v, bool readOnly) {
  luaL_checkstack(L, 4, "value too large");
  lua_createtable(L, v.is_array() ? static_cast<int>(v.size()) : 0, v.is_object() ? static_cast<int>(v.size()) : 0);
  if (v.is_array()) {
    lua_Integer i = 0;
    for (const Json& e : v) {
      pushJson(L, e, readOnly);
      lua_rawseti(L, -2, ++i);
    }
  } else {
    for (const auto& [key, e] : v.items()) {
      pushJson(L, e, readOnly);
      lua_setfield(L, -2, key.c_str());
    }
  }
  if (!readOnly) return;
  lua_newtable(L);        // the proxy handed out
  lua_newtable(L);        // its metatable
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, refuseWrite);
  lua_setfield(L, -2, "__newindex");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  lua_remove(L, -2);
}

void pushJson(lua_State* L, const Json& v, bool readOnly) {
  if (v.is_boolean()) {
    lua_pushboolean(L, v.get<bool>());
  } else if (v.is_number_integer()) {
    lua_pushinteger(L, v.get<lua_Integer>());
  } else if (v.is_number()) {
    lua_pushnumber(L, v.get<double>());
  } else if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    lua_pushlstring(L, s.data(), s.size());
  } else if (v.is_structured()) {
    pushTable(L, v, readOnly);
  } else {
    lua_pushnil(L);
  }
}

std::string errorText(lua_State* L, int status) {
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    return std::string(s, len);
  }
  if (status == LUA_ERRMEM) return "not enough memory";
  return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

using Body = std::function<void(lua_State*)>;

int runBody(lua_State* L) {
  auto* body = static_cast<const Body*>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  std::string failure;
  try {
    (*body)(L);
  } catch (const std::exception& e) {
    // Errors of our own code become Lua errors; Lua's own errors are no std::exception and pass.
    failure = e.what();
  }
  if (!failure.empty()) luaL_error(L, "%s", failure.c_str());
  return 0;
}

// Runs `body` on the runner's stack in a protected call under a fresh budget; its error text.
std::optional<std::string> protectedCall(State& st, const Body& body) {
  std::optional<std::string> error;
  onLuaStack([&] {
    lua_State* L = st.L;
    st.spent = 0;
    st.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::milli>(st.options.timeLimitMs));
    if (st.exhausted) {
      st.exhausted = nullptr;
      lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
    }
    lua_settop(L, 0);
    lua_pushcfunction(L, runBody);
    lua_pushlightuserdata(L, const_cast<Body*>(&body));
    const int status = lua_pcall(L, 1, 0, 0);
    if (status != LUA_OK) {
      try {
        error = errorText(L, status);
      } catch (const std::exception&) {
        error = "error";
      }
    }
    lua_settop(L, 0);
  });
  return error;
}

}  // namespace

Compiled compileChunk(std::string_view text, const Options& options) {
  auto st = std::make_shared<State>();
  st->options = options;
  st->L = lua_newstate(allocate, st.get());
  if (!st->L) return {.chunk = std::nullopt, .error = "not enough memory"};
  lua_sethook(st->L, countHook, LUA_MASKCOUNT, kHookEvery);
  Chunk chunk;
  std::string compileError;
  const auto error = protectedCall(*st, [&](lua_State* L) {
    lua_pushcfunction(L, openSandbox);
    lua_call(L, 0, 0);
    if (luaL_loadbufferx(L, text.data(), text.size(), options.chunkName.c_str(), "t") != LUA_OK) {
      compileError = errorText(L, LUA_ERRSYNTAX);
      return;
    }
    chunk.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  });
  if (error || !compileError.empty()) return {.chunk = std::nullopt, .error = error ? *error : compileError};
  chunk.state_ = std::move(st);
  return {.chunk = std::move(chunk), .error = {}};
}

RunOutcome Chunk::run() const {
  RunOutcome out;
  Value value;
  const auto error = protectedCall(*state_, [&](lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_call(L, 0, 1);
    std::unordered_set<const void*> open;
    value.json_ = toJson(L, -1, 0, open);
    if (lua_istable(L, -1)) value.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  });
  if (error) {
    out.error = error;
    return out;
  }
  value.state_ = state_;
  out.value = std::move(value);
  return out;
}

bool Value::hasFunction(std::string_view field) const {
  if (!state_ || ref_ == kNoRef) return false;
  bool found = false;
  const std::string name(field);
  protectedCall(*state_, [&](lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_getfield(L, -1, name.c_str());
    found = lua_isfunction(L, -1);
  });
  return found;
}

std::optional<std::string> Value::callMethod(std::string_view field, const std::vector<Json>& args,
                                             bool readOnlyArgs) const {
  if (!state_ || ref_ == kNoRef) return "not a table";
  const std::string name(field);
  return protectedCall(*state_, [&](lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_getfield(L, -1, name.c_str());
    if (!lua_isfunction(L, -1)) luaL_error(L, "field '%s' is not a function", name.c_str());
    lua_insert(L, -2);  // the function, then the table as its first argument
    for (const Json& a : args) pushJson(L, a, readOnlyArgs);
    lua_call(L, static_cast<int>(args.size()) + 1, 0);
  });
}

namespace detail {

void charge(lua_State* L, std::uint64_t steps) { spend(L, stateOf(L), steps); }

}  // namespace detail

}  // namespace eng::script
