// tola grade's reports: the table for the teacher, JSON, JUnit XML and CSV. Every name
// and reason in them comes from outside (a folder's name, a program's output), so each
// format escapes what it must; all of them are UTF-8.
#include <cmath>
#include <cstdio>

#include "app/grade.h"
#include "console/cp437.h"

namespace tola::grade {

namespace {

// Valid UTF-8 with no control characters: a byte that is not UTF-8 is read as the PC
// code page (as text files are), a control character becomes "?".
std::string clean(std::string_view text) {
  // decode_utf8 moves i past a sequence it accepts, and those bytes are copied unchanged;
  // otherwise one byte is taken and i moves by one, so the loop always advances. Line ends and
  // tabs become "?" too, which keeps a reason on a single line in every report.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (const auto u = decode_utf8(text, i)) {
      if (*u < 0x20 || *u == 0x7F || (*u >= 0x80 && *u < 0xA0)) out += '?';
      else out.append(text.substr(at, i - at));
    } else {
      const unsigned char c = static_cast<unsigned char>(text[i++]);
      cp437_append_utf8(out, std::string(1, static_cast<char>(c)));
      if (c < 0x20) out.back() = '?';
    }
  }
  return out;
}

// The characters a text takes on a terminal, near enough (one per code point).
std::size_t width(std::string_view utf8) {
  // Counts the bytes that do not continue a UTF-8 sequence: "è" is two bytes but adds 1.
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Pads by width, not by bytes, so accented names keep the columns aligned. A text already wider
// than the column is returned whole, never cut.
std::string padded(std::string text, std::size_t to) {
  const std::size_t w = width(text);
  if (w < to) text.append(to - w, ' ');
  return text;
}

// Returns the value with its quotes. After clean no control character is left, so the quote and
// the backslash are the only characters JSON itself requires to be escaped.
std::string json_string(std::string_view text) {
  const std::string s = clean(text);
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '<': out += "\\u003c"; break;  // safe inside an HTML page too
      default: out += c;
    }
  }
  return out + "\"";
}

// Both kinds of quote are escaped because the results are placed inside attribute values.
std::string xml_text(std::string_view text) {
  const std::string s = clean(text);
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// A CSV field (RFC 4180), and one a spreadsheet never takes as a formula: a field that
// begins with = + - @ gets a leading apostrophe.
std::string csv_field(std::string_view text) {
  std::string s = clean(text);
  // Done before the quoting test, and the apostrophe is itself in that test's set, so "=1+2"
  // becomes '=1+2 and is then written between double quotes.
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@')) s.insert(0, "'");
  // The semicolon is included because some spreadsheets, depending on locale, separate fields with
  // it.
  if (s.find_first_of(",\";'\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The wording for people, used by the table and the JUnit messages; result_name gives the fixed
// words for programs. A new Result needs a case in both, or it is reported as an empty string.
const char* result_text_it(Result r) {
  switch (r) {
    case Result::pass: return "superato";
    case Result::fail: return "uscita diversa";
    case Result::compile: return "non compila";
    case Result::error: return "errore di esecuzione";
    case Result::time: return "tempo scaduto";
    case Result::memory: return "memoria esaurita";
    case Result::output: return "uscita troppo lunga";
  }
  return "";
}

}  // namespace

std::string_view result_name(Result r) {
  switch (r) {
    case Result::pass: return "pass";
    case Result::fail: return "fail";
    case Result::compile: return "compile";
    case Result::error: return "error";
    case Result::time: return "time";
    case Result::memory: return "memory";
    case Result::output: return "output";
  }
  return "";
}

int SubmissionResult::passed() const {
  int n = 0;
  for (const CaseResult& c : cases) n += c.result == Result::pass;
  return n;
}

std::string points_text(double points) {
  // Rounding first can leave a negative zero: -0.001 becomes "-0.00", is trimmed to "-0" and is
  // returned as "0".
  const double rounded = std::round(points * 100) / 100;
  char buf[64];
  // The two decimals are always written, so there is a point for the trimming to stop at: "10.00"
  // loses its decimal zeros, then the point, and ends as "10", not "1".
  std::snprintf(buf, sizeof buf, "%.2f", rounded);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string table_text(const std::vector<SubmissionResult>& results) {
  // The length of the heading "Studente", so the column is never narrower than its title.
  std::size_t name_width = 8;
  // Measured on the cleaned name, the one that is printed, since cleaning can change the width.
  // Beyond 30 the column stops growing, and a longer name pushes its own row to the right.
  for (const SubmissionResult& r : results) name_width = std::max(name_width, std::min<std::size_t>(width(clean(r.name)), 30));
  std::string out = padded("Studente", name_width) + "  Casi     Punti\n";
  for (const SubmissionResult& r : results) {
    const std::string cases = std::to_string(r.passed()) + "/" + std::to_string(r.cases.size());
    out += padded(clean(r.name), name_width) + "  " + padded(cases, 7) + "  " + points_text(r.points) + "/" +
           points_text(r.max_points) + "\n";
    // One line with the compiler's reason stands for all the cases, which would otherwise repeat
    // the same failure.
    if (!r.compiled) {
      out += "    non compila: " + clean(r.compile_reason) + "\n";
      continue;
    }
    for (const CaseResult& c : r.cases) {
      if (c.result == Result::pass) continue;
      // a run-time error's line names itself ("errore di esecuzione N: ...")
      const bool self_named = c.result == Result::error && c.reason.find("errore di esecuzione") != std::string::npos;
      // The reason replaces the usual label when it already contains those words; otherwise it
      // follows the label after a colon, or is left out if empty.
      out += "    " + clean(c.name) + ": " + (self_named ? clean(c.reason) : result_text_it(c.result) +
                                                                       (c.reason.empty() ? "" : ": " + clean(c.reason))) + "\n";
    }
  }
  return out;
}

std::string json_text(const std::string& exercise, const std::vector<SubmissionResult>& results) {
  std::string out = "{\n  \"exercise\": " + json_string(exercise) + ",\n  \"submissions\": [";
  bool first = true;
  for (const SubmissionResult& r : results) {
    // The comma goes before each submission but the first, so none trails after the last one,
    // which JSON does not allow.
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\"name\": " + json_string(r.name) + ", \"compiled\": " + (r.compiled ? "true" : "false") +
           ", \"points\": " + points_text(r.points) + ", \"max_points\": " + points_text(r.max_points);
    if (!r.compiled) out += ", \"compile_error\": " + json_string(r.compile_reason);
    out += ", \"cases\": [";
    for (std::size_t i = 0; i < r.cases.size(); ++i) {
      const CaseResult& c = r.cases[i];
      out += std::string(i ? ", " : "") + "{\"name\": " + json_string(c.name) + ", \"result\": \"" +
             std::string(result_name(c.result)) + "\", \"points\": " + points_text(c.points);
      if (!c.reason.empty()) out += ", \"reason\": " + json_string(c.reason);
      out += "}";
    }
    out += "]}";
  }
  return out + "\n  ]\n}\n";
}

std::string junit_text(const std::string& exercise, const std::vector<SubmissionResult>& results) {
  int tests = 0, failures = 0;
  for (const SubmissionResult& r : results) {
    tests += static_cast<int>(r.cases.size());
    // Everything but a pass counts as a failure, including run-time errors and programs that do
    // not compile. That is why each suite states errors as 0 and uses the failure element
    // throughout.
    failures += static_cast<int>(r.cases.size()) - r.passed();
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" + xml_text(exercise) +
                    "\" tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\">\n";
  for (const SubmissionResult& r : results) {
    const int failed = static_cast<int>(r.cases.size()) - r.passed();
    out += "  <testsuite name=\"" + xml_text(r.name) + "\" tests=\"" + std::to_string(r.cases.size()) +
           "\" failures=\"" + std::to_string(failed) + "\" errors=\"0\">\n";
    out += "    <properties><property name=\"points\" value=\"" + points_text(r.points) +
           "\"/><property name=\"max_points\" value=\"" + points_text(r.max_points) + "\"/></properties>\n";
    for (const CaseResult& c : r.cases) {
      out += "    <testcase classname=\"" + xml_text(r.name) + "\" name=\"" + xml_text(c.name) + "\"";
      if (c.result == Result::pass) {
        out += "/>\n";
        continue;
      }
      // For a case that failed because the program did not compile, the explanation is taken from
      // the submission and not from the case.
      const std::string reason = c.result == Result::compile ? r.compile_reason : c.reason;
      out += ">\n      <failure type=\"" + std::string(result_name(c.result)) + "\" message=\"" +
             xml_text(std::string(result_text_it(c.result)) + (reason.empty() ? "" : ": " + reason)) +
             "\"/>\n    </testcase>\n";
    }
    out += "  </testsuite>\n";
  }
  return out + "</testsuites>\n";
}

std::string csv_text(const std::vector<SubmissionResult>& results) {
  // one column per case, named as in the first submission (every one has the same)
  std::string out = "studente,compilato,casi superati,casi,punti,punti massimi";
  // With no submissions there is nothing to take case names from, and the report is the fixed
  // headings alone.
  if (!results.empty())
    for (const CaseResult& c : results.front().cases) out += "," + csv_field(c.name);
  out += "\r\n";
  for (const SubmissionResult& r : results) {
    out += csv_field(r.name) + "," + (r.compiled ? "si" : "no") + "," + std::to_string(r.passed()) + "," +
           std::to_string(r.cases.size()) + "," + points_text(r.points) + "," + points_text(r.max_points);
    // Cells are matched to the headings by position alone, so the cases must be in the same order
    // in every submission.
    for (const CaseResult& c : r.cases) out += "," + std::string(result_name(c.result));
    out += "\r\n";
  }
  return out;
}

}  // namespace tola::grade
