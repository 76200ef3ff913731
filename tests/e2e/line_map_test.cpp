// The real tola on the command line: a compile error's statement number, looked up in
// the cross-reference's line map, finds the line that FILE:LINE names, also inside an
// include; a statement in lower case gets the capitals hint once.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

// Runs tola with its arguments in dir; its standard error (where FILE:LINE goes). The
// listing on standard output goes to `listing` when asked for.
std::string tola_errors(const std::vector<std::string>& args, const fs::path& dir, std::string* listing = nullptr) {
  const fs::path err = dir / "stderr.txt", out = dir / "stdout.txt";
  std::vector<std::string> argv{"/bin/sh", "-c", "o=$1; shift; \"$@\" 2>\"$0\" >\"$o\"", err.string(),
                                out.string(), tola_binary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  run(argv, dir);
  if (listing) *listing = read_file(out);
  return read_file(err);
}

class CommandLineTest : public TolaScreenTest {};

TEST_F(CommandLineTest, LineMapAndListingAgreeAcrossCommentsBlankLinesAndAnInclude) {
  write("P.T",
        "! intestazione\r\n\r\nPROGRAM P\r\n! commento\r\nBEGIN\r\n  A=1 ! nota\r\n\r\n"
        "!$I=\"INC.T\"\r\n  PRINT(A\r\n  B=A+1\r\n  AND 1\r\n  D=) E=1\r\nEND PROGRAM\r\n");
  write("INC.T", "  B=2\r\n\r\n! commento\r\n  C=)\r\n");
  std::string listing;
  const std::string errors = tola_errors({"compile", "P.T"}, dir, &listing);
  const std::string map = run({tola_binary().string(), "xref", "P.T"}, dir);

  // Each error: FILE:LINE on standard error, and in the same order in the listing its
  // statement number, the statement and the caret.
  const std::regex error_re("([A-Z.]+):([0-9]+): errore [0-9]+: [^\\n]*\\n");
  const std::regex report_re("(^|\\n) ([0-9]+) [^\\n]*\\n *\\^\\n");
  std::vector<int> numbers;
  for (std::sregex_iterator it(listing.begin(), listing.end(), report_re), end; it != end; ++it)
    numbers.push_back(std::stoi((*it)[2]));
  // Each map row: "riga L: ..." or "FILE:L", then "compilatore: a" or "a-b".
  const std::regex row_re("(riga ([0-9]+):|([A-Z.]+):([0-9]+)) [^\\n]*compilatore: ([0-9]+)(-([0-9]+))?");
  struct Row {
    std::string file;
    int line, first, last;
  };
  std::vector<Row> rows;
  for (std::sregex_iterator it(map.begin(), map.end(), row_re), end; it != end; ++it) {
    const std::smatch& m = *it;
    const int first = std::stoi(m[5]);
    rows.push_back({m[2].matched ? "P.T" : m[3].str(), std::stoi(m[2].matched ? m[2] : m[4]), first,
                    m[7].matched ? std::stoi(m[7]) : first});
  }
  int checked = 0;
  std::set<std::string> files;
  for (std::sregex_iterator it(errors.begin(), errors.end(), error_re), end; it != end; ++it) {
    const std::smatch& m = *it;
    ASSERT_LT(static_cast<std::size_t>(checked), numbers.size()) << listing;
    const int number = numbers[static_cast<std::size_t>(checked)];
    // The last row that holds the number: an include directive's row comes before its lines.
    const Row* found = nullptr;
    for (const Row& r : rows)
      if (r.first <= number && number <= r.last) found = &r;
    ASSERT_NE(found, nullptr) << number << "\n" << map;
    EXPECT_EQ(found->file + ":" + std::to_string(found->line), m[1].str() + ":" + m[2].str()) << number << "\n"
                                                                                             << map << errors;
    files.insert(m[1].str() + ":" + m[2].str());
    ++checked;
  }
  EXPECT_EQ(files, (std::set<std::string>{"INC.T:4", "P.T:9", "P.T:12"})) << errors;
  EXPECT_GE(checked, 3);
}

TEST_F(CommandLineTest, LowerCaseGetsTheCapitalsHintOncePerStatement) {
  write("L.T", "PROGRAM L\r\nBEGIN\r\n  print(a)\r\n  PRINT(\"ciao\")\r\nEND PROGRAM\r\n");
  const std::string errors = tola_errors({"compile", "L.T"}, dir);
  const std::string hint = "L.T:3: lettere minuscole: TOLA si scrive in maiuscolo\n";
  const std::size_t at = errors.find(hint);
  ASSERT_NE(at, std::string::npos) << errors;
  EXPECT_EQ(errors.find(hint, at + 1), std::string::npos) << errors;
  EXPECT_EQ(errors.find("L.T:4"), std::string::npos) << errors;  // "ciao" is in a string
  // The listing itself is unchanged: seven character errors, then the others.
  const std::string listing = run({tola_binary().string(), "compile", "L.T"}, dir);
  EXPECT_EQ(listing.find("minuscole"), std::string::npos);
  EXPECT_NE(listing.find("Totale degli errori 9"), std::string::npos) << listing;
}

}  // namespace
}  // namespace tola::e2e
