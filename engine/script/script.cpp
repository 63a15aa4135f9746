#include "engine/script/script.hpp"

#include <boost/context/fiber.hpp>

#include <cstdlib>
#include <exception>
#include <unordered_set>

#include <lua.hpp>

#include "engine/core/fiber_stack.hpp"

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

struct State {
  lua_State* L = nullptr;
  Options options;
  std::size_t used = 0;
  std::uint64_t spent = 0;
  bool exhausted = false;

  ~State() {
    // Finalizers of the code run here too: on the runner's stack and under a fresh budget.
    if (L) {
      spent = 0;
      exhausted = false;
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

void countHook(lua_State* L, lua_Debug*) {
  State& st = stateOf(L);
  st.spent += kHookEvery;
  if (st.spent > st.options.instructionBudget) {
    if (!st.exhausted) {
      st.exhausted = true;
      // From now on every instruction fails, so code that catches the error cannot go on looping.
      lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, "instruction budget exhausted");
  }
}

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
  return lua_gettop(L);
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
  lua_pop(L, 1);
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
    if (st.exhausted) {
      st.exhausted = false;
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

}  // namespace eng::script
