// The methods of text values. Positions and widths count code points; the
// searches run over the UTF-8 bytes (glibc's memmem is linear in the text)
// and turn byte offsets into positions by counting lead bytes.
#include <string.h>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/methods.hpp"

namespace ov::rt {

namespace {

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::int64_t code_point_count(std::string_view text) {
  return static_cast<std::int64_t>(std::ranges::count_if(text, [](char b) { return !is_continuation_byte(b); }));
}

// The byte length of the code point that begins at text[i].
std::size_t code_point_length(std::string_view text, std::size_t i) {
  std::size_t end = i + 1;
  while (end < text.size() && is_continuation_byte(text[end])) ++end;
  return end - i;
}

// The code point that begins at text[i]; i moves past it. Str values hold
// well-formed UTF-8; a malformed sequence reads as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const std::size_t length = code_point_length(text, i);
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t expected = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t c = U'\uFFFD';
  if (length == expected) {
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  i += length;
  return c;
}

// The code point that ends at text[end - 1]; end moves to its first byte.
char32_t previous_code_point(std::string_view text, std::size_t& end) {
  std::size_t begin = end - 1;
  while (begin > 0 && is_continuation_byte(text[begin])) --begin;
  std::size_t i = begin;
  const char32_t c = next_code_point(text, i);
  end = begin;
  return c;
}

// The byte offset of the first occurrence of needle in haystack at or after
// byte from, or npos.
std::size_t find_bytes(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from;
  const void* hit = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
  if (hit == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

// ---- case mapping (full default mappings of the root locale) ----

enum class CaseMapping { Upper, Lower };

Fallible<std::string> map_case(std::string_view text, CaseMapping mapping, icu::Edits* edits = nullptr) {
  // ICU counts source and result lengths in 32 bits, and a result may be
  // three times as long as its source.
  if (text.size() > static_cast<std::size_t>(INT32_MAX) / 4) return fail(ScriptError::overflow());
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  const icu::StringPiece source(text.data(), static_cast<std::int32_t>(text.size()));
  // "" is the root locale, so no language's special rules (Turkish dotted i)
  // apply whatever the process's locale is.
  if (mapping == CaseMapping::Upper)
    icu::CaseMap::utf8ToUpper("", 0, source, sink, edits, status);
  else
    icu::CaseMap::utf8ToLower("", 0, source, sink, edits, status);
  if (U_FAILURE(status)) return fail(ScriptError::overflow());
  return out;
}

// A word of title(): its first code point upper-cased, the rest lower-cased.
// The rest is lower-cased within the whole word, so a capital sigma that ends
// the word after its first letter is still a final sigma.
Fallible<void> append_title_word(std::string& out, std::string_view word) {
  const std::size_t first = code_point_length(word, 0);
  out += OV_TRY(map_case(word.substr(0, first), CaseMapping::Upper));
  icu::Edits edits;
  const std::string lowered = OV_TRY(map_case(word, CaseMapping::Lower, &edits));
  UErrorCode status = U_ZERO_ERROR;
  icu::Edits::Iterator it = edits.getFineIterator();
  const std::int32_t rest = it.destinationIndexFromSourceIndex(static_cast<std::int32_t>(first), status);
  if (U_FAILURE(status)) return fail(ScriptError::overflow());
  out.append(lowered, static_cast<std::size_t>(rest));
  return {};
}

ScriptResult title(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t begin = 0;
  while (true) {
    const std::size_t space = s.find(' ', begin);
    const std::string_view word = s.substr(begin, space == std::string_view::npos ? s.size() - begin : space - begin);
    if (!word.empty()) OV_TRY_VOID(append_title_word(out, word));
    if (space == std::string_view::npos) return new_str(out);
    out += ' ';
    begin = space + 1;
  }
}

// ---- the methods ----

ScriptResult join(std::string_view separator, Args args) {
  if (args.empty()) return fail(ScriptError::type("join"));
  const Items items = OV_TRY(collect_items(args[0]));
  std::string out;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!items[k].is_str()) return fail(ScriptError::type("a str is required"));
    if (k > 0) out += separator;
    out += items[k].as_str();
  }
  return new_str(out);
}

enum class Search { Find, Index, Count };

ScriptResult search(std::string_view s, Search kind, Args args) {
  const std::string sub = OV_TRY(text_arg(args, 0));
  const std::optional<TextSuffix> suffix = OV_TRY(text_from_start(s, args));
  const auto not_found = [kind]() -> ScriptResult {
    if (kind == Search::Index) return fail(value_error("substring not found"));
    return ScriptValue::from_int(kind == Search::Find ? -1 : 0);
  };
  if (!suffix) return not_found();
  const std::string_view rest = suffix->text;

  if (kind == Search::Count) {
    if (sub.empty()) return ScriptValue::from_int(code_point_count(rest) + 1);
    std::int64_t count = 0;
    for (std::size_t at = find_bytes(rest, sub, 0); at != std::string_view::npos;
         at = find_bytes(rest, sub, at + sub.size()))
      ++count;
    return ScriptValue::from_int(count);
  }
  const std::size_t at = find_bytes(rest, sub, 0);
  if (at == std::string_view::npos) return not_found();
  return ScriptValue::from_int(suffix->offset + code_point_count(rest.substr(0, at)));
}

enum class Ends { Both, Start, End };

ScriptResult strip(std::string_view s, Ends ends, Args args) {
  std::vector<char32_t> set;
  const bool white_space = args.empty();
  if (!white_space) {
    set = base::collect_chars(OV_TRY(text_arg(args, 0)));
    std::ranges::sort(set);
  }
  const auto removes = [&](char32_t c) {
    return white_space ? base::is_white_space(c) : std::ranges::binary_search(set, c);
  };
  std::size_t begin = 0;
  std::size_t end = s.size();
  if (ends != Ends::End) {
    while (begin < end) {
      std::size_t next = begin;
      if (!removes(next_code_point(s, next))) break;
      begin = next;
    }
  }
  if (ends != Ends::Start) {
    while (end > begin) {
      std::size_t previous = end;
      if (!removes(previous_code_point(s, previous))) break;
      end = previous;
    }
  }
  return new_str(s.substr(begin, end - begin));
}

ScriptResult split(std::string_view s, Args args) {
  Items pieces;
  if (args.empty()) {
    // Maximal runs of code points that are not white space.
    std::size_t piece = std::string_view::npos;
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t at = i;
      const bool space = base::is_white_space(next_code_point(s, i));
      if (space && piece != std::string_view::npos) {
        pieces.push_back(new_str(s.substr(piece, at - piece)));
        piece = std::string_view::npos;
      } else if (!space && piece == std::string_view::npos) {
        piece = at;
      }
    }
    if (piece != std::string_view::npos) pieces.push_back(new_str(s.substr(piece)));
    return new_list(std::move(pieces));
  }
  const std::string sep = OV_TRY(text_arg(args, 0));
  if (sep.empty()) {
    // A boundary before every code point and one at the end.
    pieces.push_back(new_str(""));
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t length = code_point_length(s, i);
      pieces.push_back(new_str(s.substr(i, length)));
      i += length;
    }
    pieces.push_back(new_str(""));
    return new_list(std::move(pieces));
  }
  std::size_t begin = 0;
  for (std::size_t at = find_bytes(s, sep, 0); at != std::string_view::npos; at = find_bytes(s, sep, begin)) {
    pieces.push_back(new_str(s.substr(begin, at - begin)));
    begin = at + sep.size();
  }
  pieces.push_back(new_str(s.substr(begin)));
  return new_list(std::move(pieces));
}

// A padded text longer than this many bytes is an Overflow, as a repeated
// text is.
constexpr std::uint64_t max_padded_bytes = std::uint64_t{1} << 48;

Fallible<std::string> fill_run(std::string_view fill, std::uint64_t count, std::size_t text_bytes) {
  if (count > max_padded_bytes / fill.size() || count * fill.size() + text_bytes > max_padded_bytes)
    return fail(ScriptError::overflow());
  std::string run;
  run.reserve(count * fill.size());
  for (std::uint64_t k = 0; k < count; ++k) run += fill;
  return run;
}

ScriptResult zfill(std::string_view s, Args args) {
  if (args.empty()) return fail(ScriptError::type("zfill"));
  const std::int64_t width = OV_TRY(to_index(args[0]));
  const std::int64_t n = code_point_count(s);
  if (width <= n) return new_str(s);
  const std::string zeros = OV_TRY(fill_run("0", static_cast<std::uint64_t>(width - n), s.size()));
  const std::size_t sign = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  std::string out(s.substr(0, sign));
  out += zeros;
  out += s.substr(sign);
  return new_str(out);
}

enum class Justify { Left, Right, Center };

ScriptResult justify(std::string_view s, Justify how, Args args) {
  if (args.empty()) return fail(ScriptError::type("width"));
  const std::int64_t width = OV_TRY(to_index(args[0]));
  std::string fill = " ";
  if (args.size() >= 2) {
    const std::string fill_text = OV_TRY(text_arg(args, 1));
    if (!fill_text.empty()) fill = fill_text.substr(0, code_point_length(fill_text, 0));
  }
  const std::int64_t n = code_point_count(s);
  if (width <= n) return new_str(s);
  const std::int64_t pad = width - n;
  std::int64_t left = 0;
  switch (how) {
    case Justify::Left: left = 0; break;
    case Justify::Right: left = pad; break;
    // The extra fill of an odd pad goes left exactly when the width is odd.
    case Justify::Center: left = pad / 2 + (pad & width & 1); break;
  }
  const std::string run = OV_TRY(fill_run(fill, static_cast<std::uint64_t>(pad), s.size()));
  const std::size_t left_bytes = static_cast<std::size_t>(left) * fill.size();
  std::string out;
  out.reserve(run.size() + s.size());
  out.append(run, 0, left_bytes);
  out += s;
  out.append(run, left_bytes);
  return new_str(out);
}

}  // namespace

ScriptResult str_method(const ScriptValue& text, std::string_view name, Args args) {
  const std::string_view s = text.as_str();
  if (name == "join") return join(s, args);
  if (name == "find") return search(s, Search::Find, args);
  if (name == "index") return search(s, Search::Index, args);
  if (name == "count") return search(s, Search::Count, args);
  if (name == "upper") return new_str(OV_TRY(map_case(s, CaseMapping::Upper)));
  if (name == "lower") return new_str(OV_TRY(map_case(s, CaseMapping::Lower)));
  if (name == "title") return title(s);
  if (name == "strip") return strip(s, Ends::Both, args);
  if (name == "lstrip") return strip(s, Ends::Start, args);
  if (name == "rstrip") return strip(s, Ends::End, args);
  if (name == "split") return split(s, args);
  if (name == "zfill") return zfill(s, args);
  if (name == "ljust") return justify(s, Justify::Left, args);
  if (name == "rjust") return justify(s, Justify::Right, args);
  if (name == "center") return justify(s, Justify::Center, args);
  std::string message = "str.";
  message += name;
  return fail(ScriptError::unsupported(std::move(message)));
}

}  // namespace ov::rt
