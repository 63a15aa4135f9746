// A small HTTP client for the server tests: form bodies as the game encodes them, JSON replies.
#pragma once

#include "lib/base.hpp"
#include "server/game_server.hpp"
#include "tests/harness/local_server.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <string>

namespace morvane::test {

// name=value pairs joined by "&", list values as name[]=v, bytes outside [A-Za-z0-9 -_.~] as %XX,
// spaces as "+", numbers in decimal.
inline std::string formEncode(const Json& fields) {
  // Turns one value into form text, byte by byte: "a b/" gives "a+b%2F".
  const auto enc = [](const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: as a negative char, a UTF-8 byte such as 0xE6 would be undefined
    // input to isalnum and a bad index into hex. Here it gives hex[14] and hex[6], so "%E6".
    for (unsigned char c : s) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
      else if (c == ' ') out += '+';
      else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  };
  // A string is taken as it stands because dump() would put quotes around it; a number such as 5
  // dumps as "5".
  const auto text = [](const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
  std::string body;
  for (const auto& [name, value] : fields.items()) {
    // An empty array adds no pair, so the field is missing from the body altogether.
    if (value.is_array()) {
      for (const Json& v : value) body += name + "[]=" + enc(text(v)) + "&";
    } else {
      // Only the value is encoded; a name has to be fit for a form already.
      body += name + "=" + enc(text(value)) + "&";
    }
  }
  // Each pair ends in "&", so the last one is dropped. With no pairs the body is empty, where
  // pop_back would be undefined.
  if (!body.empty()) body.pop_back();
  return body;
}

struct Answer {
  int status = 0;
  std::string body;
  Json json;  // discarded when the body is not JSON
  httplib::Headers headers;

  int code() const { return json.is_object() && json.contains("code") ? json["code"].get<int>() : -1; }
  // The reference points into this Answer, which must outlive it. Without a "data" member it is a
  // shared empty object, so value() with a default still works on it.
  const Json& data() const {
    static const Json none = Json::object();
    return json.is_object() && json.contains("data") ? json["data"] : none;
  }
  std::string error() const {
    return json.is_object() && json.contains("data") && json["data"].is_object() ? json["data"].value("error", "") : "";
  }
};

inline std::string api(const std::string& path) { return std::string(server::kApiBase) + path; }

class Http {
 public:
  explicit Http(int port) : client_("127.0.0.1", port) {
    client_.set_read_timeout(20, 0);
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
  }

  Answer post(const std::string& path, const Json& fields = Json::object()) {
    return postBody(path, formEncode(fields));
  }
  Answer postBody(const std::string& path, const std::string& body,
                  const std::string& type = "application/x-www-form-urlencoded") {
    return wrap(client_.Post(path.c_str(), body, type.c_str()));
  }
  Answer get(const std::string& path, const Json& fields = Json::object(), const httplib::Headers& headers = {}) {
    const std::string query = formEncode(fields);
    return wrap(client_.Get((query.empty() ? path : path + "?" + query).c_str(), headers));
  }
  Answer del(const std::string& path, const Json& fields = Json::object()) {
    return wrap(client_.Delete((path + "?" + formEncode(fields)).c_str()));
  }
  httplib::Client& raw() { return client_; }

 private:
  // With no reply the test is marked as failed but goes on, with status 0 and code() at -1.
  static Answer wrap(const httplib::Result& r) {
    Answer a;
    if (!r) {
      ADD_FAILURE() << "no reply: " << httplib::to_string(r.error());
      return a;
    }
    a.status = r->status;
    a.body = r->body;
    // The false turns exceptions off: a body that is not JSON gives a discarded value, for which
    // is_object() is false.
    a.json = Json::parse(r->body, nullptr, false);
    a.headers = r->headers;
    return a;
  }

  httplib::Client client_;
};

// A signed-in device: a fresh guest account and the device id the server gave it.
struct Device {
  std::string uid;
  std::string did;
};

// ASSERT_ macros need a void function, so a refused sign-in is only recorded here and the fields
// missing from the reply come back as empty strings.
inline Device signInGuest(Http& http, const std::string& did) {
  const Answer a = http.post(api("session/signin_guest.php"), {{"did", did}});
  EXPECT_EQ(a.code(), 1) << a.body;
  return Device{a.data().value("uid", ""), a.data().value("did", "")};
}

// A non-empty `extra` must start with its own comma: record(3, ",\"x\":1") gives
// {"lv":3,"coin":"100","x":1}.
inline std::string record(int lv, const std::string& extra = "") {
  return "{\"lv\":" + std::to_string(lv) + ",\"coin\":\"100\"" + extra + "}";
}

}  // namespace morvane::test
