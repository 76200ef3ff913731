// The source for the compiler (F5) and the printout (Shift+F1).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::crlf;
using testing::EditorTest;
using testing::shows;
using testing::Workspace;
namespace fs = std::filesystem;

// Each test queues its whole key script on the console, and `run()` then plays it against a new
// editor. The script normally stops short of a save-and-end key, so `run()` returning false means
// that the editor was still waiting for keys, not that something failed. Results are read
// afterwards from the files written, from the screen and from the transcript, which also holds
// text since wiped. The printing tests put a directory of their own on PATH, and their fixture
// restores it.
constexpr int f5 = key::fn(5);

// Of the five skeleton lines only "PROGRAM nome" is counted as left out; the two lines holding
// just a slot in braces are dropped without being counted.
TEST_F(EditorTest, SourceOfTheSkeleton) {
  open("prova", 'n').ext(f5).keys("k");
  EXPECT_FALSE(run());
  EXPECT_EQ(Workspace::read("prova.T"), "BEGIN\r\nEND PROGRAM\r\n");
  EXPECT_TRUE(shows(console, "Righe tralasciate perch\x82 con parole da completare: 1"));
  EXPECT_EQ(doc().lines, program_skeleton().lines);  // the document is not changed
}

// The report names the first lines left out, as many as fit on its row.
TEST_F(EditorTest, SourceReportListsTheLinesLeftOut) {
  std::vector<std::string> lines{"PROGRAM nome", "BEGIN"};
  for (int i = 0; i < 40; ++i) lines.push_back(i % 2 ? "  PRINT(1)" : "  IF condizione");
  lines.push_back("END PROGRAM");
  Workspace::write("molte.RIR", crlf(lines));
  open("molte").ext(f5);  // the script ends at the report's key wait
  EXPECT_FALSE(run());
  EXPECT_EQ(row(4).substr(0, 38), "Righe del documento: 1, 3, 5, 7, 9, 11");
  EXPECT_EQ(row(4).substr(row(4).size() - 5), ", ...");
  EXPECT_LE(row(4).size(), 79u);
  EXPECT_EQ(omitted_lines_text({4, 9}), "Righe del documento: 4, 9");
}

TEST_F(EditorTest, SourceOfAFinishedProgram) {
  const std::string program = crlf({"PROGRAM P", "BEGIN", "  FOR I=1 TO 3", "    PRINT(I)", "  END FOR", "END PROGRAM"});
  // The blank between "!" and "$D" makes this an ordinary comment, so it is dropped like the line
  // before it.
  Workspace::write("FATTO.RIR", program + crlf({"!A COMMENT", "! $D"}));
  Workspace::write("FATTO.T", "old");
  open("FATTO.RIR").ext(f5).keys("k");
  EXPECT_FALSE(run());
  EXPECT_EQ(Workspace::read("FATTO.T"), program);
  EXPECT_TRUE(shows(console, "Il sorgente TOLA \x8A stato creato in FATTO.T"));
}

TEST_F(EditorTest, DirectivesReachTheCompiler) {
  Workspace::write("d.RIR", crlf({"!$I=\"LIB.T\"", "PROGRAM P", "!$D", "!NOTE", "BEGIN", "END PROGRAM"}));
  open("d").ext(f5).keys("k");
  EXPECT_FALSE(run());
  EXPECT_EQ(Workspace::read("d.T"), crlf({"!$I=\"LIB.T\"", "PROGRAM P", "!$D", "BEGIN", "END PROGRAM"}));
}

// The five counted lines are the early DRAW, the FOR with an unfilled start value, INPUT, CLOSE
// and XDRAW, which must not match the recorded name DRAW. An unfilled STEP is only cut off its
// FOR, and PRINT and the calls to recorded procedures lose both their list and their indentation.
TEST_F(EditorTest, SourceRules) {
  Workspace::write("r.rir", crlf({
                                "PROGRAM R",
                                "DRAW(lista)",  // above its header: left out
                                "PROCEDURE DRAW(lista)",
                                "   {istruzione}",
                                "END PROCEDURE",
                                "  PROCEDURE LINE(lista)",  // indented: still recorded
                                "END PROCEDURE",
                                "BEGIN",
                                "  FOR I=1 TO 10 STEP espressione",
                                "  FOR I=espressione TO 10 STEP espressione",
                                "    PRINT(lista)",
                                "  INPUT(lista)",
                                "  CLOSE(lista)",
                                "    DRAW(lista)",
                                "  LINE(lista)",
                                "  XDRAW(lista)",
                                "  {case_label}",
                                "END PROGRAM",
                            }));
  open("r").ext(f5).keys("k");
  EXPECT_FALSE(run());
  EXPECT_EQ(Workspace::read("r.T"), crlf({"PROGRAM R", "PROCEDURE DRAW", "END PROCEDURE", "  PROCEDURE LINE",
                                          "END PROCEDURE", "BEGIN", "  FOR I=1 TO 10", "PRINT", "DRAW", "LINE",
                                          "END PROGRAM"}));
  EXPECT_TRUE(shows(console, "completare: 5"));
}

TEST_F(EditorTest, MoreThanThirtyUnfilledListsAreCounted) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 31; ++i) lines.push_back("PROCEDURE P" + std::to_string(i) + "(lista)");
  lines.push_back("P31(lista)");
  lines.push_back("P30(lista)");
  Workspace::write("m.RIR", crlf(lines));
  open("m").ext(f5).keys("k").ext(f5).keys("k");
  EXPECT_FALSE(run());
  const std::string source = Workspace::read("m.T");
  // P30 is the last name recorded, and its call comes right after its header because everything
  // about P31 in between is left out.
  EXPECT_NE(source.find("PROCEDURE P30\r\nP30\r\n"), std::string::npos);
  EXPECT_EQ(source.find("P31"), std::string::npos);
  EXPECT_TRUE(shows(console, "completare: 2"));  // the 31st header and its call
  const std::string& t = console.transcript();
  // The two positions differ only if the text was drawn twice; a count carried over would have
  // shown 4 the second time.
  EXPECT_NE(t.find("completare: 2"), t.rfind("completare: 2"));  // the second F5 starts afresh
}

TEST_F(EditorTest, FailedSourceLeavesTheOldOne) {
  std::vector<std::string> lines{"PROGRAM P", "BEGIN"};
  for (int i = 0; i < 20; ++i) lines.push_back("  X=" + std::to_string(i));
  lines.push_back("END PROGRAM");
  Workspace::write("big.RIR", crlf(lines));
  Workspace::write("big.T", "OLD SOURCE\r\n");
  open("big").ext(f5).keys("k");
  // Going over the file size limit raises SIGXFSZ, which ends the process by default; when
  // ignored, the write fails with an error the editor can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The source needs
  // well over 50 bytes, so writing it must fail.
  small.rlim_cur = 50;
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept until the limit and the signal handler are restored, since both apply to
  // the whole test process.
  const bool ended = run();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ended);
  EXPECT_EQ(Workspace::read("big.T"), "OLD SOURCE\r\n");
  EXPECT_TRUE(shows(console, "Errore: "));
  EXPECT_FALSE(shows(console, "stato creato"));
}

// The printer: a fake lp, first on PATH, keeps what it is given.
class PrintTest : public EditorTest {
 protected:
  // A null result from getenv must not reach std::string, so an unset PATH is saved as empty.
  PrintTest() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {}
  ~PrintTest() override { ::setenv("PATH", old_path_.c_str(), 1); }
  void install_lp() {
    fs::create_directories(ws.path() / "bin");
    const fs::path lp = ws.path() / "bin" / "lp";
    Workspace::write(lp.string(), "#!/bin/sh\n/bin/cat > '" + (ws.path() / "printed.txt").string() + "'\n");
    // Without execute permission the script could not be run as a command.
    fs::permissions(lp, fs::perms::owner_all);
    ::setenv("PATH", ((ws.path() / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  std::string old_path_;
};

TEST_F(PrintTest, HundredTwentyLinesOnThreePages) {
  install_lp();
  std::vector<std::string> lines;
  for (int i = 1; i <= 120; ++i) lines.push_back("L" + std::to_string(i));
  Workspace::write("LUNGO.RIR", crlf(lines));
  open("LUNGO").ext(key::shift_f1);
  EXPECT_FALSE(run());
  std::string expected = "\f\r\n";
  std::string ruler;
  for (int i = 0; i < 80; ++i) ruler += "\xE2\x95\x90";  // the double rule, in UTF-8
  // The 120 lines fall as 57, 57 and 6. Two blank rows separate the pages, and form feeds stand
  // only at the very start and end.
  for (int page = 1, next = 1; page <= 3; ++page) {
    expected += "LUNGO.RIR                   -- TOLA SYSTEM --12-22-2026  10:11:12  -- page " +
                std::to_string(page) + " \r\n" + ruler + "\r\n\r\n";
    for (int n = 0; n < 57 && next <= 120; ++n) expected += "L" + std::to_string(next++) + "\r\n";
    if (page < 3) expected += "\r\n\r\n";
  }
  expected += "\f";
  std::string printed = Workspace::read("printed.txt"), wanted;
  std::erase(printed, '\r');  // the printer may take plain line feeds
  // The expected text loses its carriage returns too, so only line feeds, form feeds and the text
  // itself are compared.
  for (char c : expected)
    if (c != '\r') wanted += c;
  EXPECT_EQ(printed, wanted);
}

// PATH is replaced here rather than extended, so a real lp on the machine cannot be found either.
// The "k" answers the report, and the document must come through unchanged.
TEST_F(PrintTest, NoPrinterIsReported) {
  ::setenv("PATH", ws.path().c_str(), 1);  // no lp anywhere
  open("prova", 'n').ext(key::shift_f1).keys("k");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(console, "Errore:  68"));
  EXPECT_EQ(doc().lines, program_skeleton().lines);
}

}  // namespace
}  // namespace tola::rir
