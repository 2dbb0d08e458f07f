/*
 * Implements the re module on PCRE2: Python pattern text is rewritten into PCRE2 syntax, prefixed
 * with inline flag letters and compiled for UTF-8 with Unicode classes. Compiled patterns are
 * cached per thread under their source text and flags, and a cached entry is handed back as the
 * same shared cell. Matcher runs one compiled program over one subject and reports byte spans;
 * match, search, fullmatch, split and sub build on it. Spans stay in bytes inside Match values and
 * are turned into code point positions only when script code asks for start, end or span. sub
 * parses a text replacement once into literal and group pieces, or calls a function replacement
 * once per match.
 */
#include "engine/runtime/regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/base/chars.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/text_forms.hpp"

namespace ov::rt {

// One compiled program serves every mode: "match" is PCRE2_ANCHORED at the
// start position, "fullmatch" adds PCRE2_ENDANCHORED, and the end-anchored
// search is PCRE2_ENDANCHORED alone. Anchoring by match option rather than by
// wrapping the pattern text in "\A(?:...)\z" keeps patterns whose text does
// not nest safely (a verbose pattern ending in a comment) working in every
// mode.
struct RegexPrograms {
  // Owned here: copying is deleted so exactly one object frees the compiled code, and shared_ptr
  // holders keep it alive while any pattern cell uses it.
  pcre2_code* code = nullptr;

  RegexPrograms() = default;
  RegexPrograms(const RegexPrograms&) = delete;
  RegexPrograms& operator=(const RegexPrograms&) = delete;
  ~RegexPrograms() { pcre2_code_free(code); }
};

namespace {

// Backtracking bounds: a pattern that backtracks catastrophically stops with
// "match limit exceeded" (or the heap limit's message) instead of hanging.
constexpr std::uint32_t match_limit = 10'000'000;
constexpr std::uint32_t depth_limit = 10'000'000;
// PCRE2 takes the heap limit in kibibytes, so this is 256 MiB.
constexpr std::uint32_t heap_limit_kib = 256 * 1024;

ScriptError re_error(std::string_view message) { return ScriptError::other("re.error: " + std::string(message)); }

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  // A negative length means an unknown code or a too-small buffer; a numbered message stands in
  // then.
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "regular expression engine error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// ---- translation ----------------------------------------------------------

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool all_digits(std::span<const char32_t> run) { return std::all_of(run.begin(), run.end(), is_ascii_digit); }

// The repetition written for the text t between "{" and "}", or none when the
// braces are literal text.
std::optional<std::string> repetition_text(std::span<const char32_t> t) {
  // Examples: "3" gives "{3}", "2,5" gives "{2,5}", "2," gives "{2,}" because an empty high part
  // passes all_digits, ",4" gives "{0,4}", while "a" or "," give none and stay literal.
  const auto comma = std::find(t.begin(), t.end(), U',');
  if (comma == t.end()) {
    if (!t.empty() && all_digits(t)) return "{" + base::string_from_chars(t) + "}";
    return std::nullopt;
  }
  const std::span<const char32_t> low(t.begin(), comma);
  const std::span<const char32_t> high(comma + 1, t.end());
  if (low.empty()) {
    // {,n} is {0,n}; {,} stays literal.
    if (!high.empty() && all_digits(high)) return "{0" + base::string_from_chars(t) + "}";
    return std::nullopt;
  }
  if (all_digits(low) && all_digits(high)) return "{" + base::string_from_chars(t) + "}";
  return std::nullopt;
}

}  // namespace

// Python and PCRE2 read the same text alike except for: "\Z" (PCRE2's "\z"),
// a "[" inside a class (PCRE2 would start a POSIX class), a "]" right after
// "[" or "[^" (spelled "\]" so no engine option decides), and braces that
// Python reads as literal text or as "{,n}". "$" needs no change: PCRE2's
// "$" matches at the end or before a final line feed, and follows the lines
// under MULTILINE, whether set by flag or inline, as Python's does.
Fallible<std::string> re_translate(std::string_view pattern) {
  // Works on code points so multi-byte characters are copied whole; in_class tracks whether the
  // scan is inside brackets, where different characters need escaping.
  const std::vector<char32_t> chars = base::collect_chars(pattern);
  const std::size_t n = chars.size();
  std::string out;
  out.reserve(pattern.size() + 8);
  bool in_class = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = chars[i];
    if (c == U'\\') {
      if (i + 1 == n) return fail(re_error("bad escape (end of pattern)"));
      // An escape is copied as backslash plus character, so an escaped "]" never closes a class
      // and "\Z" inside a class is left alone.
      const char32_t next = chars[++i];
      if (!in_class && next == U'Z') {
        out += "\\z";
      } else {
        out += '\\';
        base::append_utf8(out, next);
      }
      continue;
    }
    if (in_class) {
      if (c == U'[') {
        out += "\\[";
      } else {
        // The first unescaped "]" closes the class; a "]" right after the opening bracket was
        // already spelled "\]" when the class opened.
        if (c == U']') in_class = false;
        base::append_utf8(out, c);
      }
      continue;
    }
    switch (c) {
      case U'[':
        out += '[';
        // "[]a]" becomes "[\]a]" and "[^]x]" becomes "[^\]x]".
        if (i + 1 < n && chars[i + 1] == U'^') {
          out += '^';
          ++i;
        }
        if (i + 1 < n && chars[i + 1] == U']') {
          out += "\\]";
          ++i;
        }
        in_class = true;
        break;
      case U'{': {
        // Looks ahead to the nearest "}"; on a valid repetition the scan jumps past it, otherwise
        // only the "{" is escaped and the rest is scanned normally, so "a{b}" becomes "a\{b\}".
        const auto close = std::find(chars.begin() + static_cast<std::ptrdiff_t>(i) + 1, chars.end(), U'}');
        std::optional<std::string> repetition;
        if (close != chars.end())
          repetition = repetition_text(std::span<const char32_t>(chars.begin() + static_cast<std::ptrdiff_t>(i) + 1, close));
        if (repetition) {
          out += *repetition;
          i = static_cast<std::size_t>(close - chars.begin());
        } else {
          out += "\\{";
        }
        break;
      }
      case U'}': out += "\\}"; break;
      default: base::append_utf8(out, c);
    }
  }
  return out;
}

namespace {

// ---- compilation and the per-thread cache ----------------------------------

std::string flag_prefix(std::int64_t flags) {
  // Flag bits become one inline option group placed before the pattern, such as "(?ix)" for
  // IGNORECASE with VERBOSE.
  std::string letters;
  if (flags & re_ignorecase) letters += 'i';
  if (flags & re_multiline) letters += 'm';
  if (flags & re_dotall) letters += 's';
  if (flags & re_verbose) letters += 'x';
  return letters.empty() ? std::string() : "(?" + letters + ")";
}

// Each name-table entry is a two-byte big-endian group number followed by the NUL-terminated name,
// entries being entry_size bytes apart.
GroupNames read_group_names(const pcre2_code* code) {
  std::uint32_t count = 0;
  std::uint32_t entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  GroupNames names;
  for (std::uint32_t k = 0; k < count; ++k) {
    PCRE2_SPTR entry = table + static_cast<std::size_t>(k) * entry_size;
    const std::size_t group = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
    names.emplace_back(std::string(reinterpret_cast<const char*>(entry + 2)), group);
  }
  // The engine's table is sorted by name; the record lists groups in order.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return names;
}

Fallible<std::shared_ptr<const RegexPrograms>> compile_program(const std::string& text) {
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
  // A null context only comes from allocation failure, reported as bad_alloc like any other.
  if (!context) throw std::bad_alloc();
  // Only a line feed ends a line, for "$" and MULTILINE alike. PCRE2_UTF reads pattern and
  // subjects as UTF-8, PCRE2_UCP makes \d, \w and similar classes follow Unicode properties, and
  // \C, which could match half a character, is refused.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C, &error_code, &error_offset,
                                   context.get());
  if (!code) return fail(re_error(engine_message(error_code)));
  auto programs = std::make_shared<RegexPrograms>();
  programs->code = code;
  return programs;
}

struct PatternCache {
  // Shared borrows guard lookups and an exclusive borrow guards insertion.
  BorrowFlag borrow;
  std::map<std::pair<std::string, std::int64_t>, Rc<PatternCell>, std::less<>> entries;
};

PatternCache& pattern_cache() {
  // One cache per thread, so no locking is needed.
  thread_local PatternCache cache;
  return cache;
}

}  // namespace

Fallible<Rc<PatternCell>> re_compile(std::string_view pattern) { return re_compile_flags(pattern, 0); }

Fallible<Rc<PatternCell>> re_compile_flags(std::string_view pattern, std::int64_t flags) {
  PatternCache& cache = pattern_cache();
  std::pair<std::string, std::int64_t> key(std::string(pattern), flags);
  {
    SharedBorrow borrow(cache.borrow);
    // Checked before the flag test: entries are only stored after that test passed, so a hit
    // always has valid flags.
    if (auto hit = cache.entries.find(key); hit != cache.entries.end()) return hit->second;
  }
  if ((flags & ~re_flag_mask) != 0) return fail(ScriptError::unsupported("re flags " + std::to_string(flags)));
  const std::string translated = OV_TRY(re_translate(pattern));
  auto programs = OV_TRY(compile_program(flag_prefix(flags) + translated));

  auto record = Rc<PatternCell>::make();
  std::uint32_t capture_count = 0;
  pcre2_pattern_info(programs->code, PCRE2_INFO_CAPTURECOUNT, &capture_count);
  record->group_count = capture_count;
  record->group_names = read_group_names(programs->code);
  record->programs = std::move(programs);
  // The cell keeps the untranslated pattern text, not the PCRE2 form.
  record->source = key.first;
  record->flags = flags;

  Rc<PatternCell> replaced;  // an entry under the same key, released after the borrow
  {
    ExclusiveBorrow borrow(cache.borrow);
    Rc<PatternCell>& slot = cache.entries[std::move(key)];
    replaced = std::exchange(slot, record);
  }
  return record;
}

namespace {

// ---- matching ---------------------------------------------------------------

pcre2_match_context* match_context() {
  // One match context per thread, created on first use with the backtracking limits and freed at
  // thread exit.
  struct Holder {
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    Holder() {
      if (!context) throw std::bad_alloc();
      pcre2_set_match_limit(context, match_limit);
      pcre2_set_depth_limit(context, depth_limit);
      pcre2_set_heap_limit(context, heap_limit_kib);
    }
    ~Holder() { pcre2_match_context_free(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

// Runs the program over one subject; the subject's UTF-8 is checked by the
// first run only.
class Matcher {
 public:
  Matcher(const PatternCell& pattern, std::string_view text)
      : code_(pattern.programs->code),
        text_(text),
        data_(pcre2_match_data_create_from_pattern(code_, nullptr), &pcre2_match_data_free),
        groups_(pattern.group_count + 1) {
    if (!data_) throw std::bad_alloc();
  }

  // The match found from byte offset `start` with the extra PCRE2 options,
  // none when there is none, or the engine's failure.
  Fallible<std::optional<Captures>> run(std::size_t start, std::uint32_t options) {
    // After a run that completed, later runs on the same subject skip PCRE2's UTF-8 check; a run
    // that failed leaves the check on.
    if (checked_) options |= PCRE2_NO_UTF_CHECK;
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text_.data()), text_.size(), start, options,
                               data_.get(), match_context());
    if (rc == PCRE2_ERROR_NOMATCH) {
      checked_ = true;
      return std::nullopt;
    }
    if (rc < 0) return fail(re_error(engine_message(rc)));
    checked_ = true;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
    Captures spans(groups_);
    // Groups past rc, or with an unset start, did not take part and stay as Captures constructed
    // them.
    for (std::size_t g = 0; g < groups_ && g < static_cast<std::size_t>(rc); ++g) {
      if (ovector[2 * g] == PCRE2_UNSET) continue;
      spans[g] = {true, ovector[2 * g], ovector[2 * g + 1]};
    }
    // \K can set the reported start past the end; the runtime has no use for
    // such a match.
    if (spans[0].start > spans[0].end) return fail(re_error("match start after its end"));
    return spans;
  }

 private:
  const pcre2_code* code_;
  std::string_view text_;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data_;
  std::size_t groups_;
  bool checked_ = false;
};

// Counts code points by their lead bytes, skipping continuation bytes (10xxxxxx). For "héllo",
// position 2 is byte 3; a negative position gives 0 and one past the end gives the text length.
std::size_t byte_offset_of(std::string_view text, std::int64_t pos) {
  if (pos <= 0) return 0;
  std::size_t i = 0;
  for (std::int64_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == pos) return i;
      ++seen;
    }
  }
  return text.size();
}

// The inverse of byte_offset_of: in "héllo" byte offset 3 is code point 2.
std::int64_t code_point_position(std::string_view text, std::size_t byte_offset) {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < byte_offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}

// The byte length of the code point that starts at `offset`.
std::size_t code_point_length(std::string_view text, std::size_t offset) {
  // Walks past continuation bytes; for "é" at the offset this gives 2.
  std::size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - offset;
}

// The match keeps the subject value and a copy of the group names; spans stay as byte offsets.
ScriptValue new_match(const PatternCell& pattern, const ScriptValue& text, Captures spans) {
  auto match = Rc<MatchCell>::make();
  match->spans = std::move(spans);
  match->group_names = pattern.group_names;
  match->text = text;
  return ScriptValue::from_match(std::move(match));
}

ScriptValue group_text(std::string_view text, const GroupSpan& span) {
  // A group that did not take part gives None.
  if (!span.participated) return ScriptValue::none();
  return new_str(text.substr(span.start, span.end - span.start));
}

// ---- replacement templates --------------------------------------------------

struct TemplatePiece {
  // parse_template starts with one empty literal and adds a fresh one after each group, so pieces
  // alternate and plain text always collects in the last piece.
  std::string literal;                // used when group is none
  std::optional<std::size_t> group;   // a group's text
};

// "+" and ASCII digits without overflow, as a group number.
std::optional<std::uint64_t> unsigned_number(std::span<const char32_t> name) {
  // A leading "+" is allowed, so "+12" is group 12; a value that would pass 2**64 - 1 gives none,
  // and the text is then looked up as a name.
  if (!name.empty() && name.front() == U'+') name = name.subspan(1);
  if (name.empty() || !all_digits(name)) return std::nullopt;
  std::uint64_t n = 0;
  for (char32_t d : name) {
    const std::uint64_t digit = d - U'0';
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

Fallible<std::size_t> template_group(std::uint64_t number, const PatternCell& pattern) {
  // Group 0, the whole match, is accepted.
  if (number > pattern.group_count) return fail(re_error("invalid group reference " + std::to_string(number)));
  return static_cast<std::size_t>(number);
}

Fallible<std::vector<TemplatePiece>> parse_template(std::string_view text, const PatternCell& pattern) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  const std::size_t n = chars.size();
  std::vector<TemplatePiece> pieces(1);
  auto add_group = [&](std::size_t group) {
    pieces.push_back({{}, group});
    pieces.push_back({});
  };
  for (std::size_t i = 0; i < n; ++i) {
    std::string& literal = pieces.back().literal;
    const char32_t c = chars[i];
    if (c != U'\\') {
      base::append_utf8(literal, c);
      continue;
    }
    // A backslash at the very end stays a literal backslash.
    if (i + 1 == n) {
      literal += '\\';
      break;
    }
    const char32_t next = chars[i + 1];
    // At most two digits are read: "\12" is group 12, "\123" is group 12 followed by a literal
    // "3", and "\0" is group 0.
    if (is_ascii_digit(next)) {
      std::uint64_t number = next - U'0';
      i += 1;
      if (i + 1 < n && is_ascii_digit(chars[i + 1])) number = number * 10 + (chars[++i] - U'0');
      add_group(OV_TRY(template_group(number, pattern)));
      continue;
    }
    static constexpr std::pair<char32_t, char> escapes[] = {{U'\\', '\\'}, {U'a', '\a'}, {U'f', '\f'}, {U'n', '\n'},
                                                            {U'r', '\r'},  {U't', '\t'}, {U'v', '\v'}};
    if (auto e = std::find_if(std::begin(escapes), std::end(escapes), [&](const auto& p) { return p.first == next; });
        e != std::end(escapes)) {
      literal += e->second;
      i += 1;
      continue;
    }
    if (next == U'g') {
      // "\g<" needs a closing ">"; the text between is a group number or a group name.
      if (i + 2 >= n || chars[i + 2] != U'<') return fail(re_error("missing <"));
      const auto open = chars.begin() + static_cast<std::ptrdiff_t>(i) + 3;
      const auto close = std::find(open, chars.end(), U'>');
      if (close == chars.end()) return fail(re_error("missing >"));
      const std::span<const char32_t> name(open, close);
      if (auto number = unsigned_number(name)) {
        add_group(OV_TRY(template_group(*number, pattern)));
      } else {
        const std::string name_text = base::string_from_chars(name);
        auto named = std::find_if(pattern.group_names.begin(), pattern.group_names.end(),
                                  [&](const auto& entry) { return entry.first == name_text; });
        if (named == pattern.group_names.end()) return fail(re_error("unknown group name '" + name_text + "'"));
        add_group(named->second);
      }
      // Leaves the index on ">" so the loop's increment resumes just after it.
      i = static_cast<std::size_t>(close - chars.begin());
      continue;
    }
    // An escape of an ASCII letter not in the table, such as "\q", is an error; any other escaped
    // character, such as "\&", keeps its backslash.
    if (next < 0x80 && ((next >= U'a' && next <= U'z') || (next >= U'A' && next <= U'Z')))
      return fail(re_error(std::string("bad escape \\") + static_cast<char>(next)));
    literal += '\\';
    base::append_utf8(literal, next);
    i += 1;
  }
  return pieces;
}

ScriptError not_a_str() { return ScriptError::type("a str is required"); }

}  // namespace

ScriptResult re_match_mode(const PatternCell& pattern, std::string_view mode, const ScriptValue& text,
                           std::int64_t pos) {
  if (!text.is_str()) return fail(not_a_str());
  const bool search = mode == "search";
  const bool full = mode == "fullmatch";
  if (!search && !full && mode != "match") return fail(ScriptError::unsupported("re." + std::string(mode)));
  const std::string_view subject = text.as_str();
  // pos counts code points; past the end it means the end of the text.
  const std::size_t start = byte_offset_of(subject, pos);
  // "match" and "fullmatch" are anchored at the start position; anchors in
  // the pattern still see the whole text (^ and \A never hold after 0).
  std::uint32_t options = 0;
  if (!search) options |= PCRE2_ANCHORED;
  if (full) options |= PCRE2_ENDANCHORED;
  Matcher matcher(pattern, subject);
  // With no match the caller gets None, and an engine failure such as an exceeded match limit
  // passes out as re.error.
  std::optional<Captures> found = OV_TRY(matcher.run(start, options));
  if (!found) return ScriptValue::none();
  return new_match(pattern, text, std::move(*found));
}

Fallible<std::vector<Captures>> re_captures_all(const PatternCell& pattern, std::string_view text) {
  Matcher matcher(pattern, text);
  std::vector<Captures> matches;
  std::optional<std::size_t> previous_end;
  std::size_t resume = 0;
  // After a non-empty match the search resumes at its end; after an empty one it steps one code
  // point on, or past the end to stop. An empty match ending where the previous match ended is
  // dropped. "a*" over "b" gives empty matches at 0 and at 1.
  while (resume <= text.size()) {
    std::optional<Captures> found = OV_TRY(matcher.run(resume, 0));
    if (!found) break;
    const std::size_t start = (*found)[0].start;
    const std::size_t end = (*found)[0].end;
    const bool empty = start == end;
    if (!(empty && previous_end == end)) matches.push_back(std::move(*found));
    previous_end = end;
    resume = !empty ? end : end < text.size() ? end + code_point_length(text, end) : text.size() + 1;
  }
  return matches;
}

ScriptResult re_split(const PatternCell& pattern, const ScriptValue& text, std::int64_t maxsplit) {
  if (!text.is_str()) return fail(not_a_str());
  const std::string_view subject = text.as_str();
  const std::vector<Captures> matches = OV_TRY(re_captures_all(pattern, subject));
  Items pieces;
  std::size_t previous_end = 0;
  std::int64_t used = 0;
  for (const Captures& match : matches) {
    // A maxsplit of zero or less means no limit.
    if (maxsplit > 0 && used >= maxsplit) break;
    pieces.push_back(new_str(subject.substr(previous_end, match[0].start - previous_end)));
    // Each capture group's text goes between the pieces, None for a group that did not take part:
    // "a1b2c" split on "(\d)" gives a, 1, b, 2, c.
    for (std::size_t g = 1; g < match.size(); ++g) pieces.push_back(group_text(subject, match[g]));
    previous_end = match[0].end;
    ++used;
  }
  pieces.push_back(new_str(subject.substr(previous_end)));
  return new_list(std::move(pieces));
}

ScriptResult re_sub(const PatternCell& pattern, const ScriptValue& repl, const ScriptValue& text) {
  if (!text.is_str()) return fail(not_a_str());
  const std::string_view subject = text.as_str();
  const std::vector<Captures> matches = OV_TRY(re_captures_all(pattern, subject));
  // With no match the subject comes back unchanged, before repl's kind is checked.
  if (matches.empty()) return new_str(subject);
  if (!repl.is_str() && !repl.is_function()) return fail(ScriptError::type("repl must be a str or a function"));
  std::vector<TemplatePiece> pieces;
  if (repl.is_str()) pieces = OV_TRY(parse_template(repl.as_str(), pattern));

  std::string out;
  std::size_t previous_end = 0;
  for (const Captures& match : matches) {
    out += subject.substr(previous_end, match[0].start - previous_end);
    if (repl.is_str()) {
      for (const TemplatePiece& piece : pieces) {
        if (!piece.group) {
          out += piece.literal;
        } else if (const GroupSpan& span = match[*piece.group]; span.participated) {
          out += subject.substr(span.start, span.end - span.start);
        }
      }
    } else {
      // A function replacement gets a new Match for each match, and its result is turned to text
      // with value_str.
      const ScriptValue argument = new_match(pattern, text, match);
      const ScriptValue result = OV_TRY(call_value(repl, std::span<const ScriptValue>(&argument, 1)));
      out += value_str(result);
    }
    previous_end = match[0].end;
  }
  out += subject.substr(previous_end);
  return new_str(out);
}

namespace {

// A group key of a Match: a name, or a number 0..group_count.
Fallible<std::size_t> group_number(const MatchCell& match, const ScriptValue& key) {
  // Int keys must lie from 0 up to the number of groups; names come from the pattern's group list;
  // any other key is an index error.
  if (key.is_int()) {
    const std::int64_t n = key.as_int();
    if (n < 0 || static_cast<std::uint64_t>(n) >= match.spans.size()) return fail(ScriptError::index());
    return static_cast<std::size_t>(n);
  }
  if (key.is_str()) {
    auto named = std::find_if(match.group_names.begin(), match.group_names.end(),
                              [&](const auto& entry) { return entry.first == key.as_str(); });
    if (named == match.group_names.end() || named->second >= match.spans.size()) return fail(ScriptError::index());
    return named->second;
  }
  return fail(ScriptError::index());
}

}  // namespace

ScriptResult match_group(const MatchCell& match, const ScriptValue& key) {
  const std::size_t group = OV_TRY(group_number(match, key));
  return group_text(match.text.as_str(), match.spans[group]);
}

ScriptResult match_method(const ScriptValue& match_value, std::string_view name, Args args) {
  const MatchCell& match = match_value.match();
  const std::string_view text = match.text.as_str();
  if (name == "group") {
    // No argument means group 0; two or more keys give a tuple of their texts.
    if (args.size() <= 1) return match_group(match, args.empty() ? ScriptValue::from_int(0) : args[0]);
    Items texts;
    for (const ScriptValue& key : args) texts.push_back(OV_TRY(match_group(match, key)));
    return new_tuple(std::move(texts));
  }
  if (name == "groups") {
    // groups() puts the optional default, else None, in place of each group that did not take
    // part.
    const ScriptValue fallback = args.empty() ? ScriptValue::none() : args[0];
    Items texts;
    for (std::size_t g = 1; g < match.spans.size(); ++g)
      texts.push_back(match.spans[g].participated ? group_text(text, match.spans[g]) : fallback);
    return new_tuple(std::move(texts));
  }
  if (name == "start" || name == "end" || name == "span") {
    const std::size_t group = OV_TRY(group_number(match, args.empty() ? ScriptValue::from_int(0) : args[0]));
    const GroupSpan& span = match.spans[group];
    // Byte spans are turned into code point positions here; a group that did not take part reports
    // -1 for start and end.
    const std::int64_t start = span.participated ? code_point_position(text, span.start) : -1;
    const std::int64_t end = span.participated ? code_point_position(text, span.end) : -1;
    if (name == "start") return ScriptValue::from_int(start);
    if (name == "end") return ScriptValue::from_int(end);
    return new_tuple({ScriptValue::from_int(start), ScriptValue::from_int(end)});
  }
  return fail(ScriptError::unsupported("Match." + std::string(name)));
}

ScriptResult pattern_method(const ScriptValue& pattern_value, std::string_view name, Args args) {
  const PatternCell& pattern = pattern_value.pattern();
  const std::string called = std::string(name) + "()";
  if (name == "sub") {
    // sub takes the replacement then the subject; the subject must be a str before re_sub runs.
    if (args.size() < 2) return fail(ScriptError::type(called));
    if (!args[1].is_str()) return fail(not_a_str());
    return re_sub(pattern, args[0], args[1]);
  }
  if (name == "split") {
    if (args.empty()) return fail(ScriptError::type(called));
    if (!args[0].is_str()) return fail(not_a_str());
    // maxsplit and pos go through to_index; the method name is passed on as the match mode, so
    // "match" is anchored and "search" is not.
    const std::int64_t maxsplit = args.size() > 1 ? OV_TRY(to_index(args[1])) : 0;
    return re_split(pattern, args[0], maxsplit);
  }
  if (name == "match" || name == "search") {
    if (args.empty()) return fail(ScriptError::type(called));
    if (!args[0].is_str()) return fail(not_a_str());
    const std::int64_t pos = args.size() > 1 ? OV_TRY(to_index(args[1])) : 0;
    return re_match_mode(pattern, name, args[0], pos);
  }
  return fail(ScriptError::unsupported("re." + std::string(name)));
}

}  // namespace ov::rt
