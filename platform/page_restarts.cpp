#include "platform/page_restarts.h"

namespace hw::platform {

bool PageRestarts::allow(Clock::time_point now) {
  while (!granted_.empty() && now - granted_.front() >= std::chrono::minutes(1)) granted_.pop_front();
  if (granted_.size() >= kMostPerMinute) return false;
  granted_.push_back(now);
  return true;
}

}  // namespace hw::platform
