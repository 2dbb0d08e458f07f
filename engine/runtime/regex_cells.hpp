// The cells of compiled patterns and their matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// The regular-expression engine's compiled programs of one pattern (search,
// match, fullmatch and end-anchored forms), owned by the regex module.
struct RegexPrograms;

using GroupNames = std::vector<std::pair<std::string, std::size_t>>;

struct PatternCell : RcBase {
  std::shared_ptr<const RegexPrograms> programs;
  std::string source;  // the pattern text as the caller passed it
  GroupNames group_names;
  std::int64_t flags = 0;
  std::size_t group_count = 0;
};

struct GroupSpan {
  bool participated = false;
  std::size_t start = 0;  // byte offsets into the subject text
  std::size_t end = 0;
};

struct MatchCell : RcBase {
  std::vector<GroupSpan> spans;  // group 0 first
  GroupNames group_names;
  ScriptValue text;  // the searched Str
};

}  // namespace ov::rt
