// What the readers of JSON text in model/ share: the nesting bound and the
// reader's refusal as the program words it.
#pragma once

#include <string>
#include <string_view>

#include "model/json.h"

namespace hw {

// The nesting of the objects and arrays read so far, refused past kMaxJsonDepth.
class JsonDepth {
 public:
  // False (and too deep from then on) for an object or array past the limit.
  bool deeper() {
    if (depth_ == kMaxJsonDepth) {
      too_deep_ = true;
      return false;
    }
    ++depth_;
    return true;
  }
  void closed() { --depth_; }
  bool too_deep() const { return too_deep_; }

 private:
  int depth_ = 0;
  bool too_deep_ = false;
};

// The reader's message without the library's "[json.exception.parse_error.101] "
// tag, its quote of `last_token` (the text it read last) shortened to the
// first characters (quoted_part).
std::string reader_message(std::string_view what, std::string_view last_token);

}  // namespace hw
