// Python-syntax regular expressions on PCRE2.
//
// A pattern is translated from Python's syntax into PCRE2's (the few places
// where the two read the same text differently), compiled once per thread
// and cached for the thread's lifetime, keyed by the pattern text and the
// flag set. Matching works on byte offsets into the UTF-8 subject; every
// position the runtime takes or gives (pos, start, end, span) counts code
// points.
//
// Every failure of the engine, and every bad replacement template, is
// Other "re.error: {}" around the inner message. The engine's match limit
// bounds backtracking, so a catastrophic pattern fails with that error
// instead of running on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/methods.hpp"
#include "engine/runtime/regex_cells.hpp"
#include "engine/runtime/value.hpp"

namespace ov::rt {

// The flag bits a pattern may be compiled with (Python's values).
inline constexpr std::int64_t re_ignorecase = 2;
inline constexpr std::int64_t re_multiline = 8;
inline constexpr std::int64_t re_dotall = 16;
inline constexpr std::int64_t re_verbose = 64;
inline constexpr std::int64_t re_flag_mask = 0x5a;

// The shared compiled pattern for the text with the empty flag set, from
// this thread's cache or compiled and entered there.
Fallible<Rc<PatternCell>> re_compile(std::string_view pattern);
// The compile step re_compile runs, with an explicit flag set; flags outside
// re_flag_mask fail with Unsupported "re flags {}".
Fallible<Rc<PatternCell>> re_compile_flags(std::string_view pattern, std::int64_t flags);

// The engine's text for a Python pattern (without the flag prefix).
Fallible<std::string> re_translate(std::string_view pattern);

// mode "match", "search" or "fullmatch" at code-point position pos (clamped
// to the text): a Match value, or None.
ScriptResult re_match_mode(const PatternCell& pattern, std::string_view mode, const ScriptValue& text,
                           std::int64_t pos);

// The byte spans of groups 0 to group_count of one match.
using Captures = std::vector<GroupSpan>;
// Every successive match over the text: after an empty match the search
// resumes one code point further on, and an empty match that ends where the
// previous match ended is skipped.
Fallible<std::vector<Captures>> re_captures_all(const PatternCell& pattern, std::string_view text);

// pattern.split(text, maxsplit): a List of Str and None (groups that took
// no part); maxsplit 0 or negative splits at every match.
ScriptResult re_split(const PatternCell& pattern, const ScriptValue& text, std::int64_t maxsplit);

// pattern.sub(repl, text): every match replaced by the expanded template
// (repl a Str) or by str() of repl(match) (repl a Function).
ScriptResult re_sub(const PatternCell& pattern, const ScriptValue& repl, const ScriptValue& text);

// The text of one group (a number 0..group_count or a name), None when the
// group took no part; any other key is Index.
ScriptResult match_group(const MatchCell& match, const ScriptValue& key);

}  // namespace ov::rt
