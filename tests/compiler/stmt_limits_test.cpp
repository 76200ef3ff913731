// Depth and count limits of the statement translators. Past a limit the error is
// reported once per offending entry, and nothing reads or writes beyond a table: the
// tables are checked, so an overrun would end the compilation as a run-time failure.
#include <gtest/gtest.h>

#include "stmt_helper.h"

namespace tola::test {
namespace {

struct Nesting {
  const char* name;
  std::vector<std::string> open;   // entries that open one level
  std::vector<std::string> close;  // entries that close it
  int limit;
  bool loop;                       // an EXIT may stand in the innermost level
};

void PrintTo(const Nesting& n, std::ostream* os) { *os << n.name; }

// `levels` nested structures, statements from entry 3; the entries of each error 9.
std::string nested(const Nesting& n, int levels, std::vector<int>& refused) {
  std::vector<std::string> body;
  for (int d = 1; d <= levels; ++d) {
    if (d > n.limit) refused.push_back(3 + static_cast<int>(body.size()));
    body.insert(body.end(), n.open.begin(), n.open.end());
  }
  if (n.loop) body.push_back("EXIT");
  for (int d = 1; d <= levels; ++d) body.insert(body.end(), n.close.begin(), n.close.end());
  return main_program(body);
}

class StmtNesting : public ::testing::TestWithParam<Nesting> {};

TEST_P(StmtNesting, LimitAcceptedAndEveryLevelBeyondRefused) {
  const Nesting& n = GetParam();
  for (const int levels : {n.limit, n.limit + 1, n.limit + 4}) {
    SCOPED_TRACE(levels);
    std::vector<int> refused;
    const std::string source = nested(n, levels, refused);
    const Compiled r = compile_text(source);
    EXPECT_EQ(r.result.failure, CompileFailure::none);
    std::vector<Report> reports;
    for (const int entry : refused) reports.push_back({entry, n.open.front(), 9});
    EXPECT_EQ(r.listing, listing_of(reports));
    EXPECT_EQ(r.tcode == no_file, !refused.empty());
  }
}

const Nesting nestings[] = {
    {"For", {"FOR I=1 TO 2"}, {"END FOR"}, 8, true},
    {"While", {"WHILE X<1"}, {"END WHILE"}, 8, true},
    {"Repeat", {"REPEAT"}, {"UNTIL X=1"}, 8, true},
    {"If", {"IF X=1", "THEN", "ELSE"}, {"END IF"}, 8, false},
    {"Case", {"CASE K OF", "1->"}, {"END ->", "OTHERWISE", "END CASE"}, 5, false},
};
INSTANTIATE_TEST_SUITE_P(Limits, StmtNesting, ::testing::ValuesIn(nestings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StmtLimits, SixteenthLabelEndInOneCase) {
  const auto labels = [](int count) {
    std::vector<std::string> body{"CASE K OF"};
    for (int k = 1; k <= count; ++k) body.insert(body.end(), {std::to_string(k) + "->", "END ->"});
    body.push_back("END CASE");
    return main_program(body);
  };
  EXPECT_EQ(compile_text(labels(15)).listing, summary(0));
  // Entry 3 is CASE; label k at 2k + 2, its END -> at 2k + 3.
  const Compiled r = compile_text(labels(16));
  EXPECT_EQ(r.result.failure, CompileFailure::none);
  EXPECT_EQ(r.listing, listing_of({{35, "END ->", 9}}));
}

TEST(StmtLimits, ThirtyFirstPendingExit) {
  const auto exits = [](int count) {
    std::vector<std::string> body{"WHILE X<1"};
    for (int k = 1; k <= count; ++k) body.push_back("EXIT IF X=" + std::to_string(k));
    body.push_back("END WHILE");
    return main_program(body);
  };
  const Compiled ok = compile_text(exits(30));
  ASSERT_EQ(ok.listing, summary(0));
  EXPECT_EQ(tcode_by_line(ok.tcode)[33], "IF X=30 GOTO 35");
  // EXIT k stands at entry 3 + k.
  const Compiled r = compile_text(exits(33));
  EXPECT_EQ(r.result.failure, CompileFailure::none);
  EXPECT_EQ(r.listing, listing_of({{34, "EXIT IF X=31", 9}, {35, "EXIT IF X=32", 9}, {36, "EXIT IF X=33", 9}}));
}

// P is declared FORWARD; Q calls it `calls` times; P is defined after Q.
std::string forward_calls(int calls) {
  std::vector<std::string> lines{"PROGRAM T", "PROCEDURE P", "FORWARD", "PROCEDURE Q"};
  for (int k = 0; k < calls; ++k) lines.push_back("P");
  lines.insert(lines.end(), {"END PROCEDURE", "PROCEDURE P", "END PROCEDURE", "BEGIN", "Q", "END PROGRAM"});
  return source_of(lines);
}

TEST(StmtLimits, HundredForwardCallsAreCompletedTheHundredAndFirstIsRefused) {
  const Compiled ok = compile_text(forward_calls(100));
  ASSERT_EQ(ok.listing, summary(0));
  const auto lines = tcode_by_line(ok.tcode);
  // P's body starts at 4 + 100 + 2 = 106.
  for (int entry = 5; entry <= 104; ++entry) EXPECT_EQ(lines.at(entry), "GOSUB 107:") << entry;
  const Compiled r = compile_text(forward_calls(101));
  EXPECT_EQ(r.listing, listing_of({{105, "P", 3}}));
}

TEST(StmtLimits, FiftyFirstProcedure) {
  std::vector<std::string> lines{"PROGRAM T"};
  for (int p = 1; p <= 51; ++p) lines.insert(lines.end(), {"PROCEDURE P" + std::to_string(p), "END PROCEDURE"});
  // Calls of the first and the last stored procedure; the 51st is no procedure.
  lines.insert(lines.end(), {"BEGIN", "P1", "P50", "P51=0", "END PROGRAM"});
  const Compiled r = compile_text(source_of(lines));
  EXPECT_EQ(r.result.failure, CompileFailure::none);
  EXPECT_EQ(r.listing, listing_of({{102, "PROCEDURE P51", 3}}));
}

TEST(StmtLimits, TwentyThirdUserFunction) {
  std::vector<std::string> lines{"PROGRAM T"};
  for (int f = 1; f <= 23; ++f) {
    const std::string name = "F" + std::to_string(f);
    lines.insert(lines.end(), {"FUNCTION " + name + "(X)", name + "=X", "END FUNCTION"});
  }
  lines.insert(lines.end(), {"DIM Z[1]", "BEGIN", "Y=F1(1)+F22(2)", "END PROGRAM"});
  const Compiled r = compile_text(source_of(lines));
  EXPECT_EQ(r.result.failure, CompileFailure::none);
  // The refused heading consumes nothing: its body and end are stray declarations.
  EXPECT_EQ(r.listing,
            listing_of({{68, "FUNCTION F23(X)", 3}, {69, "F23=X", 5}, {70, "END FUNCTION", 5}}));
}

}  // namespace
}  // namespace tola::test
