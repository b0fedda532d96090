// The recent descriptions: the 50 most used, counted in one pass over the
// entries instead of grouped by a sort of every description.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {
namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using Counts = std::unordered_map<std::string, int64_t, TextHash, std::equal_to<>>;

constexpr size_t kMostRecent = 50;

// The answer of the grouping statement itself, which the pass stands for.
Answer grouped_descriptions(Database& db) {
  Statement stmt = db.prepare(sql::kRecentDescriptions);
  std::vector<std::string> descriptions;
  while (stmt.step()) descriptions.push_back(stmt.get_text(0));
  return Answer::of(descriptions);
}

}  // namespace

// At most 50 distinct non-empty descriptions, the most used first; equally
// used ones in the reverse byte order of their texts, as SQLite's grouping and
// its sort for the limit leave them (the cut among them included). A description that is not text (a blob) or not valid UTF-8 has
// the grouping statement answer, with its error, as before.
Answer get_recent_descriptions(CommandContext& ctx) {
  Database& db = ctx.db();
  Counts counts;
  {
    Statement stmt = db.prepare(sql::kUsedDescriptions);
    Counts::iterator last = counts.end();
    while (stmt.step()) {
      const std::optional<std::string_view> text = stmt.text_view(0);
      if (!text) return grouped_descriptions(db);
      if (last != counts.end() && last->first == *text) {
        ++last->second;
        continue;
      }
      last = counts.find(*text);
      if (last == counts.end()) last = counts.emplace(std::string(*text), 0).first;
      ++last->second;
    }
  }
  std::vector<const Counts::value_type*> used;
  used.reserve(counts.size());
  for (const auto& entry : counts) used.push_back(&entry);
  const size_t kept = std::min(used.size(), kMostRecent);
  std::partial_sort(used.begin(), used.begin() + static_cast<ptrdiff_t>(kept), used.end(), [](auto* a, auto* b) {
    return a->second != b->second ? a->second > b->second : a->first > b->first;
  });
  std::vector<std::string> descriptions;
  for (size_t i = 0; i < kept; ++i) {
    if (utf8_error(used[i]->first)) return grouped_descriptions(db);
    descriptions.push_back(used[i]->first);
  }
  return Answer::of(descriptions);
}

}  // namespace hw::tracking
