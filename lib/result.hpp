// The failure fields that every call that can fail returns, so that callers show one kind of record.
#pragma once

#include <string>

namespace morvane {

struct ResultRecord {
  bool isError = false;   // the call did not go through
  bool isFailed = false;  // the server handled the call and refused it
  std::string error;      // machine code ("" when none)
  std::string errorMsg;   // message for the user, already translated
  std::string errorTitle; // title for the user, already translated
};

}  // namespace morvane
