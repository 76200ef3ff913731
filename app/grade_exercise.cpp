// tola grade: the exercise folder (its cases, their points, the limits) and the
// comparison of a run's output with the expected one.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "app/grade.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/scratch_folder.h"

namespace tola::grade {

namespace {

// Strips blanks and tabs from both ends but a carriage return only from the back, so a line cut at
// LF in a CR LF file comes out without its CR. The result is a view into the caller's text and
// lives no longer than that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Only A to Z change and every other byte stays, so the result has the same length as the input.
// load_exercise counts on this when it uses a position found in the lowered name to cut the
// original one.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// One limit: its name in `limiti`, its unit, its range, where it goes.
struct LimitRow {
  // Must be in lower case, because parse_limits lowers the name it reads before comparing.
  const char* name;
  const char* unit;
  // Both ends are accepted values.
  int low, high;
  int Limits::*field;
};

// A row's position here is also its index in the seen array of parse_limits. The message for an
// unknown limit spells out the four names by hand, so a new row needs that text changed too.
constexpr LimitRow limit_rows[] = {
    {"memoria", "MB", 1, 4096, &Limits::memory_mb},
    {"tempo", "secondi", 1, 3600, &Limits::time_s},
    {"uscita", "KB", 1, 64 * 1024, &Limits::output_kb},  // the grader holds it in memory
    {"file", "KB", 1, 4 * 1024 * 1024, &Limits::file_kb},
};

// The lines of a text, each without its line end, and whether the last one had one.
struct Lines {
  std::vector<std::string> lines;  // CP437
  // Stays false for an empty text, which also has no lines.
  bool last_ended = false;
};

// A line end closes a line and does not open another: "a\n" gives one line with last_ended true,
// "a\nb" gives two with last_ended false, and "\n" gives one empty line.
Lines split_lines(std::string_view text) {
  Lines r;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    r.lines.push_back(decode_disk_line(text.substr(i, j - i)));
    r.last_ended = j < text.size();
    // Steps over the CR of a CR LF pair so that the two count as one end; otherwise each such line
    // would be followed by an extra empty one.
    if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return r;
}

// A line as the reason quotes it: UTF-8, controls shown as "?", cut at 40 characters.
std::string quoted(const std::string& cp437) {
  // Counting and cutting are done on CP437, one byte a character, and the conversion comes last,
  // so the cut can't split a UTF-8 sequence. A line of exactly 40 characters is shown whole; the
  // 41st brings the dots.
  std::string shown;
  std::size_t n = 0;
  for (char c : cp437) {
    if (++n > 40) {
      shown += "...";
      break;
    }
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  return "\"" + cp437_to_utf8(shown) + "\"";
}

// A number of points as a teacher writes it: digits, then perhaps a point and digits
// (a comma already turned into a point); NaN for anything else.
double points_value(std::string_view text) {
  // For "2.5", v becomes 2, the point is noted, scale drops to 0.1 and 5 * 0.1 brings v to 2.5. A
  // sign, a blank or a second point gives NaN, and so does a text without digits, such as "" or
  // "."; ".5" and "3." are accepted.
  double v = 0, scale = 1;
  bool digits = false, point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) v += (c - '0') * (scale /= 10);
      else v = v * 10 + (c - '0');
      // Stops long digit strings early. The bound is above the 1000000 that load_exercise allows,
      // so no acceptable value is lost.
      if (v > 1e7) return std::nan("");
    } else {
      return std::nan("");
    }
  }
  return digits ? v : std::nan("");
}

}  // namespace

namespace {
char lower_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Walks both names together, taking a run of digits as one unit when both have one at the same
// point. For "caso2" and "caso10" the letters match, then the runs have 1 and 2 digits, so "caso2"
// comes first.
bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && a[ie] == '0') ++ie;
      while (je < b.size() && b[je] == '0') ++je;
      std::size_t ia = ie, jb = je;
      while (ia < a.size() && digit(a[ia])) ++ia;
      while (jb < b.size() && digit(b[jb])) ++jb;
      // With leading zeros skipped, the longer run is the larger number, and runs of equal length
      // compare correctly as text. Nothing is converted to an integer, so a run of any length
      // can't overflow.
      if (ia - ie != jb - je) return ia - ie < jb - je;
      const int c = a.substr(ie, ia - ie).compare(b.substr(je, jb - je));
      if (c != 0) return c < 0;
      i = ia;
      j = jb;
      continue;
    }
    const char x = lower_letter(a[i]), y = lower_letter(b[j]);
    // Compared as unsigned so that bytes from 0x80 up sort after ASCII whether or not char is
    // signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  // At least one name is used up here, so the one with nothing left, a prefix of the other, sorts
  // first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // "01" and "1", "A" and "a": by their bytes, so the order is total
}

std::optional<Limits> parse_limits(std::string_view text, std::string& problem) {
  Limits limits;
  int line_number = 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool seen[std::size(limit_rows)] = {};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and remarks are skipped, so the number in a message matches what
    // an editor shows.
    ++line_number;
    const std::string where = "riga " + std::to_string(line_number) + ": ";
    if (line.empty() || line[0] == '#') continue;
    // The name stops at a blank, a tab or "=", so "tempo 5", "tempo=5" and "tempo = 5" all give
    // the name "tempo" and the value "5". Just one "=" is dropped: "tempo == 5" leaves "= 5",
    // which is refused as a number.
    std::size_t name_end = 0;
    while (name_end < line.size() && line[name_end] != ' ' && line[name_end] != '\t' && line[name_end] != '=') ++name_end;
    const std::string name = lower(line.substr(0, name_end));
    std::string_view value = trim(line.substr(name_end));
    if (value.starts_with("=")) value = trim(value.substr(1));
    const auto row = std::find_if(std::begin(limit_rows), std::end(limit_rows),
                                  [&](const LimitRow& r) { return name == r.name; });
    if (row == std::end(limit_rows)) {
      problem = where + "limite sconosciuto \"" + std::string(line.substr(0, name_end)) +
                "\" (si scrivono memoria, tempo, uscita, file)";
      return std::nullopt;
    }
    const std::size_t index = static_cast<std::size_t>(row - std::begin(limit_rows));
    // A repeated limit is an error, even with the same value, so neither line silently wins.
    if (seen[index]) {
      problem = where + std::string(row->name) + " scritto due volte";
      return std::nullopt;
    }
    seen[index] = true;
    long n = -1;
    const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character it can't use, so p must reach the end: "5s" is
    // refused. A number too big for long is caught through ec, and the range check also keeps the
    // later cast to int from losing anything.
    if (value.empty() || ec != std::errc() || p != value.data() + value.size() || n < row->low || n > row->high) {
      problem = where + std::string(row->name) + " vuole un numero intero da " + std::to_string(row->low) + " a " +
                std::to_string(row->high) + " (" + row->unit + "), non \"" + std::string(value) + "\"";
      return std::nullopt;
    }
    limits.*(row->field) = static_cast<int>(n);
  }
  return limits;
}

std::optional<Exercise> load_exercise(const std::string& folder, std::string& problem) {
  if (path_kind(folder) != PathKind::directory) {
    problem = path_kind(folder) == PathKind::missing ? "la cartella dell'esercizio non esiste: " + folder
                                                     : "l'esercizio non è una cartella: " + folder;
    return std::nullopt;
  }
  Exercise ex;
  ex.folder = folder;
  const std::string dir = folder.ends_with("/") ? folder : folder + "/";
  struct Parts {
    std::string in, out, pts;
  };
  // The key is the file name without its extension, in its original case, while the extension is
  // matched in any case. So "a.out" and "a.OUT" claim the same slot and are reported as
  // duplicates, but "A.in" and "a.out" are two cases.
  std::map<std::string, Parts> found;  // by the case's name
  try {
    for (const std::string& n : matching_files(dir + "*")) {
      // Recorded before any filtering, so that `limiti` and files that belong to no case are in
      // the list as well.
      ex.files.push_back(dir + n);
      const std::string l = lower(n);
      if (l == "limiti") {
        std::string why;
        const auto limits = parse_limits(read_whole_file(dir + n), why);
        if (!limits) {
          problem = dir + n + ": " + why;
          return std::nullopt;
        }
        ex.limits = *limits;
        continue;
      }
      const std::size_t dot = l.rfind('.');
      // Skips names without an extension and those whose only dot comes first, such as ".out",
      // which would give a case with no name.
      if (dot == std::string::npos || dot == 0) continue;
      const std::string ext = l.substr(dot + 1);
      std::string Parts::*slot = ext == "in" ? &Parts::in : ext == "out" ? &Parts::out : ext == "pts" ? &Parts::pts : nullptr;
      if (!slot) continue;  // other files (the teacher's notes, a solution) are not cases
      std::string& path = found[n.substr(0, dot)].*slot;
      if (!path.empty()) {
        problem = "due file per lo stesso caso: " + path + " e " + dir + n;
        return std::nullopt;
      }
      path = dir + n;
    }
    for (const auto& [name, parts] : found) {
      // Reached when a case has only an input or a points file; the message names whichever
      // exists.
      if (parts.out.empty()) {
        problem = "il caso " + name + " non ha l'uscita attesa (" + name + ".out): " +
                  (parts.in.empty() ? parts.pts : parts.in);
        return std::nullopt;
      }
      Case c;
      c.name = name;
      c.input_path = parts.in;
      c.expected = read_whole_file(parts.out);
      if (!parts.pts.empty()) {
        const std::string text = read_whole_file(parts.pts);
        // Only the first line counts. "2,5" followed by a line end becomes "2.5" and is worth 2.5
        // points.
        std::string number(trim(text.substr(0, text.find('\n'))));
        std::replace(number.begin(), number.end(), ',', '.');
        const double v = points_value(number);
        // Written as a negation because NaN fails both comparisons, so text that is not a number
        // is refused here together with values out of range.
        if (!(v >= 0 && v <= 1e6)) {
          problem = parts.pts + ": i punti sono un numero da 0 a 1000000, non \"" + number + "\"";
          return std::nullopt;
        }
        c.points = v;
      }
      ex.cases.push_back(std::move(c));
    }
  } catch (const Failure& f) {
    problem = (f.file().empty() ? folder : f.file()) + ": " + cp437_to_utf8(failure_reason(f)) + " (errore " +
              std::to_string(f.code()) + ")";
    return std::nullopt;
  }
  if (ex.cases.empty()) {
    problem = "l'esercizio non ha casi (file NOME.out con l'uscita attesa, NOME.in con l'ingresso): " + folder;
    return std::nullopt;
  }
  // The map yields names in byte order, with "caso10" before "caso2", so they are sorted again for
  // the reports.
  std::sort(ex.cases.begin(), ex.cases.end(), [](const Case& a, const Case& b) { return natural_less(a.name, b.name); });
  return ex;
}

Difference compare_output(std::string_view expected, std::string_view actual, bool ignore_space) {
  Lines want = split_lines(expected), got = split_lines(actual);
  if (ignore_space) {
    for (Lines* l : {&want, &got}) {
      // On a line of blanks only, find_last_not_of returns npos and adding 1 wraps to 0, so the
      // whole line is erased. This must come before the next step, which drops trailing lines only
      // if they are empty.
      for (std::string& s : l->lines) s.erase(s.find_last_not_of(" \t") + 1);
      while (!l->lines.empty() && l->lines.back().empty()) l->lines.pop_back();
      // Set on both sides, so the check of the final line end below can't find a difference.
      l->last_ended = true;
    }
  }
  Difference d;
  const std::size_t common = std::min(want.lines.size(), got.lines.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (want.lines[i] == got.lines[i]) continue;
    d.same = false;
    d.reason = "riga " + std::to_string(i + 1) + ": attesa " + quoted(want.lines[i]) + ", scritta " + quoted(got.lines[i]);
    return d;
  }
  if (want.lines.size() > got.lines.size()) {
    d.same = false;
    d.reason = got.lines.empty() ? "nessuna uscita; attesa alla riga 1 " + quoted(want.lines[0])
                                 : "uscita più corta: manca la riga " + std::to_string(common + 1) + " " +
                                       quoted(want.lines[common]);
  } else if (got.lines.size() > want.lines.size()) {
    d.same = false;
    d.reason = "uscita più lunga: in più la riga " + std::to_string(common + 1) + " " + quoted(got.lines[common]);
  } else if (want.last_ended != got.last_ended) {
    d.same = false;
    d.reason = want.last_ended ? "manca l'a capo dopo l'ultima riga" : "un a capo in più dopo l'ultima riga";
  }
  return d;
}

}  // namespace tola::grade
