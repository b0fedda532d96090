// The recent descriptions: the 50 most used, counted in one pass over the
// entries instead of grouped by a sort of every description.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite/each_value.h"
#include "text/utf8.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {
namespace {

constexpr size_t kMostRecent = 50;

// How often each distinct text occurs. Each text is copied once, when first
// seen, into one buffer; the table is open addressing over a power of two of
// slots of eight bytes (the top half of the text's hash and its place in the
// list of texts), and a slot of another text is mostly passed over by its
// hash. A small table in front holds the slots of texts met again lately.
class TextCounts {
 public:
  struct Counted {
    std::string_view text;
    int64_t count;
  };

  TextCounts() : slots_(kFirstSlots, 0) {}

  // Forgets every text; the memory stays for the next pass, up to a bound.
  void clear() {
    if (slots_.size() > kKeptSlots) {
      *this = TextCounts();
      return;
    }
    std::fill(slots_.begin(), slots_.end(), 0);
    std::fill(recent_.begin(), recent_.end(), 0);
    texts_.clear();
    bytes_.clear();
  }

  void add(std::string_view text) {
    const uint64_t hash = hash_of(text);
    const uint64_t tag = hash & kTagMask;
    // The small table first: texts met again lately, which most rows repeat.
    uint64_t& recent = recent_[(hash >> 20) & (kRecentSlots - 1)];
    if (recent != 0 && (recent & kTagMask) == tag) {
      Text& seen = texts_[(recent & ~kTagMask) - 1];
      if (is(seen, text)) {
        ++seen.count;
        return;
      }
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const uint64_t slot = slots_[i];
      if (slot == 0) {
        // Not in the small table yet: a text met once (a ticket number of
        // its own) must not push out one met on every other row.
        slots_[i] = tag | (texts_.size() + 1);
        texts_.push_back({bytes_.size(), text.size(), 1});
        bytes_.append(text);
        if (texts_.size() * 2 > slots_.size()) grow();
        return;
      }
      if ((slot & kTagMask) != tag) continue;
      Text& seen = texts_[(slot & ~kTagMask) - 1];
      if (is(seen, text)) {
        ++seen.count;
        recent = slot;
        return;
      }
    }
  }

  // Every text with its count, in the order first seen; valid while this lives.
  std::vector<Counted> all() const {
    std::vector<Counted> out;
    out.reserve(texts_.size());
    for (const Text& t : texts_) out.push_back({std::string_view(bytes_.data() + t.offset, t.length), t.count});
    return out;
  }

 private:
  struct Text {
    size_t offset;
    size_t length;
    int64_t count;
  };
  // A slot: the hash's top 32 bits over the text's number plus one (0: free).
  static constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;
  static constexpr size_t kRecentSlots = 1024;
  static constexpr size_t kFirstSlots = size_t{1} << 12;
  // About 16 MB with the texts of so many: more is given back after a pass.
  static constexpr size_t kKeptSlots = size_t{1} << 19;

  bool is(const Text& seen, std::string_view text) const {
    return seen.length == text.size() && same_bytes(bytes_.data() + seen.offset, text.data(), text.size());
  }

  // Eight bytes at a time (the last word overlapping the one before), each
  // word mixed in by a multiplication, then a final mix of all the bits (the
  // low ones choose the slot, the high ones tag it). Loads of fixed widths
  // only: no call for a text's tail.
  static uint64_t hash_of(std::string_view text) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* bytes = text.data();
    const size_t length = text.size();
    uint64_t h = length * kMul;
    if (length > 8) {
      const char* last = bytes + length - 8;
      for (; bytes < last; bytes += 8) h = mix(h, load8(bytes), kMul);
      h = mix(h, load8(last), kMul);
    } else if (length >= 4) {
      h = mix(h, (uint64_t{load4(bytes)} << 32) | load4(bytes + length - 4), kMul);
    } else if (length > 0) {
      const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(bytes[i])}; };
      h = mix(h, (byte(0) << 16) | (byte(length / 2) << 8) | byte(length - 1), kMul);
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
  }

  static uint64_t mix(uint64_t h, uint64_t word, uint64_t mul) {
    h = (h ^ word) * mul;
    return h ^ (h >> 32);
  }
  static uint64_t load8(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
  }
  static uint32_t load4(const char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
  }

  // Whether `length` bytes at `a` and `b` are equal, compared by words.
  static bool same_bytes(const char* a, const char* b, size_t length) {
    if (length < 8) return std::memcmp(a, b, length) == 0;
    const size_t last = length - 8;
    for (size_t i = 0; i < last; i += 8) {
      if (load8(a + i) != load8(b + i)) return false;
    }
    return load8(a + last) == load8(b + last);
  }

  void grow() {
    std::vector<uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (size_t n = 0; n < texts_.size(); ++n) {
      const Text& t = texts_[n];
      const uint64_t hash = hash_of(std::string_view(bytes_.data() + t.offset, t.length));
      size_t i = hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = (hash & kTagMask) | (n + 1);
    }
  }

  std::vector<uint64_t> slots_;
  // Slots copied from `slots_` for texts met again lately, one per hash value
  // modulo its size: eight kilobytes that stay in the cache while the rows
  // stream past.
  std::vector<uint64_t> recent_ = std::vector<uint64_t>(kRecentSlots, 0);
  std::vector<Text> texts_;
  std::string bytes_;
};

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
// its sort for the limit leave them (the cut among them included). A
// description that is not text (a blob) or not valid UTF-8 has the grouping
// statement answer, with its error, as before.
Answer get_recent_descriptions(CommandContext& ctx) {
  Database& db = ctx.db();
  // The table of one pass, kept for the next: the Timer screen asks on every
  // visit, and memory met again is not paged in anew.
  thread_local TextCounts counts;
  counts.clear();
  bool other = false;  // a value that is neither text nor NULL
  each_value(db, sql::kEveryDescription, [&](const ValueRef& value) {
    if (value.type == ValueRef::Type::Text) {
      if (!value.bytes.empty()) counts.add(value.bytes);
    } else if (value.type != ValueRef::Type::Null) {
      other = true;
    }
  });
  if (other) return grouped_descriptions(db);
  std::vector<TextCounts::Counted> used = counts.all();
  const size_t kept = std::min(used.size(), kMostRecent);
  std::partial_sort(used.begin(), used.begin() + static_cast<ptrdiff_t>(kept), used.end(), [](const auto& a, const auto& b) {
    return a.count != b.count ? a.count > b.count : a.text > b.text;
  });
  std::vector<std::string> descriptions;
  for (size_t i = 0; i < kept; ++i) {
    if (utf8_error(used[i].text)) return grouped_descriptions(db);
    descriptions.emplace_back(used[i].text);
  }
  return Answer::of(descriptions);
}

}  // namespace hw::tracking
