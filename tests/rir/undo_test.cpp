// Undo and redo (Ctrl+Z, Ctrl+Y), the way out that every terminal has (Ctrl+Q, Esc
// twice), and the move to the next place still to be filled (Ctrl+N).
#include <gtest/gtest.h>

#include <filesystem>

#include "rir/undo.h"
#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::crlf;
using testing::EditorTest;
using testing::Workspace;
using Lines = std::vector<std::string>;

constexpr int f1 = key::fn(1), f2 = key::fn(2), f3 = key::fn(3), f4 = key::fn(4), f7 = key::fn(7);
constexpr int f9 = key::fn(9);
constexpr char ctrl_n = 14, ctrl_q = 17, ctrl_y = 25, ctrl_z = 26;

const Lines filled_while = {"PROGRAM X", "BEGIN",          "  {istruzione}", "  WHILE A<10", "    A=A+1",
                            "    PRINT(A)", "    {istruzione}", "  END WHILE",    "  {istruzione}", "END PROGRAM"};

TEST(UndoHistory, UndoAndRedoGiveEachStateBack) {
  UndoHistory h;
  Document doc = program_skeleton();
  std::vector<Document> states{doc};
  for (int i = 0; i < 150; ++i) {
    const Document before = doc;
    if (i % 3 == 0) doc.insert_after(i % doc.line_count(), {"L" + std::to_string(i), "M"});
    else if (i % 3 == 1) doc.set_line(1 + i % doc.line_count(), "S" + std::to_string(i));
    else doc.erase(2, 1), --doc.decl_boundary;
    h.record(before, {i, 6, 1}, doc, {i + 1, 6, 1});
    states.push_back(doc);
  }
  EXPECT_EQ(h.undo_steps(), 150u);
  for (int i = 150; i > 0; --i) {
    const auto place = h.undo(doc);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->line, i - 1);
    EXPECT_EQ(doc.lines, states[static_cast<std::size_t>(i - 1)].lines) << i;
    EXPECT_EQ(doc.decl_boundary, states[static_cast<std::size_t>(i - 1)].decl_boundary) << i;
  }
  EXPECT_FALSE(h.undo(doc));
  for (int i = 1; i <= 150; ++i) {
    ASSERT_TRUE(h.redo(doc));
    EXPECT_EQ(doc.lines, states[static_cast<std::size_t>(i)].lines) << i;
  }
  EXPECT_FALSE(h.redo(doc));
  // A new change after an undo forgets the undone one.
  h.undo(doc);
  const Document before = doc;
  doc.set_line(1, "NEW");
  h.record(before, {}, doc, {});
  EXPECT_EQ(h.redo_steps(), 0u);
  // Nothing changed: nothing recorded.
  h.record(doc, {}, doc, {});
  EXPECT_EQ(h.undo_steps(), 150u);
}

TEST(UndoHistory, KeepsItsDepthAndForgetsTheOldest) {
  UndoHistory h(100);
  Document doc = library_skeleton();
  for (int i = 0; i < 130; ++i) {
    const Document before = doc;
    doc.insert_after(0, {"L" + std::to_string(i)});
    h.record(before, {}, doc, {});
  }
  int steps = 0;
  while (h.undo(doc)) ++steps;
  EXPECT_EQ(steps, 100);
  EXPECT_EQ(doc.line_count(), 31);
}

TEST_F(EditorTest, CtrlZAfterF2OnAFilledWhileGivesTheDocumentBackByteForByte) {
  const std::string original = crlf(filled_while);
  Workspace::write("p.RIR", original);
  open("p").ext(key::down, 2).ext(f2);
  keys(std::string(1, ctrl_z)).ext(f9);
  EXPECT_FALSE(run());
  EXPECT_EQ(Workspace::read("p.RIR"), original);
  EXPECT_EQ(editor->cur_line(), 3);  // back on the slot of the change
  EXPECT_EQ(editor->cursor_row(), 8);
  EXPECT_EQ(row(9), "  WHILE A<10");
}

TEST_F(EditorTest, EveryChangeIsUndoneAndRedone) {
  // F1 (WHILE), F3 (its condition), F7 (a comment), F4 (the condition changed), F2
  // (the block deleted): five changes, undone one by one and made again.
  open("prova", 'n').ext(key::down, 3).ext(f1).ext(key::right, 2).keys("\r");
  ext(f3).keys("A<1\r");
  ext(f7).keys("NOTA\r");
  ext(key::up).ext(f4).keys("\x1b" "B>2\r");
  ext(key::up).ext(f2);
  const std::string z(1, ctrl_z), y(1, ctrl_y);
  keys(z + z + z + z + z).ext(f9);
  keys(y + y + y + y).ext(f9);
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().lines, (Lines{"PROGRAM nome", "{dichiarazione}", "BEGIN", "  {istruzione}", "  WHILE B>2",
                                "!NOTA", "    {istruzione}", "  END WHILE", "  {istruzione}", "END PROGRAM"}));
  EXPECT_EQ(editor->cur_line(), 5);  // where F4 left it
  EXPECT_EQ(Workspace::read("prova.RIR"), crlf(doc().lines));
}

TEST_F(EditorTest, UndoneToTheSkeletonAndSaved) {
  open("prova", 'n').ext(key::down, 3).ext(f1).ext(key::right, 2).keys("\r");
  ext(f3).keys("A<1\r");
  const std::string z(1, ctrl_z);
  keys(z + z + z).ext(f9);  // the third has nothing to undo: the bell
  EXPECT_FALSE(run());
  EXPECT_EQ(Workspace::read("prova.RIR"), crlf(program_skeleton().lines));
}

// Ctrl+Q and Esc twice ask whether to save: S saves and leaves, N leaves without
// saving, Esc goes back to editing.
TEST_F(EditorTest, CtrlQAsksAndLeaves) {
  struct Case {
    std::string leave;
    std::string answer;
    bool saved;
  };
  for (const Case& c : {Case{std::string(1, ctrl_q), "S", true}, Case{std::string(1, ctrl_q), "n", false},
                        Case{"\x1b\x1b", "s", true}, Case{"\x1b\x1b", "N", false}}) {
    std::filesystem::remove("q.RIR");
    open("q", 'n').ext(f7).keys("C\r").keys(c.leave);
    keys("x\x1b").keys(c.leave).keys(c.answer);  // x is no answer; Esc goes back
    EXPECT_TRUE(run()) << c.answer;
    EXPECT_TRUE(console.transcript().find("Salvare il documento? (S/N/Esc)") != std::string::npos);
    EXPECT_EQ(Workspace::exists("q.RIR"), c.saved) << c.answer;
    if (c.saved) {
      EXPECT_EQ(Workspace::read("q.RIR"),
                crlf({"PROGRAM nome", "!C", "{dichiarazione}", "BEGIN", "  {istruzione}", "END PROGRAM"}));
    }
  }
}

TEST_F(EditorTest, CtrlNGoesToTheNextPlaceToFill) {
  Workspace::write("n.RIR", crlf({"PROGRAM X", "BEGIN", "!nome in a comment", "  IF condizione", "    A=1",
                                  "  FOR var=espressione TO 3", "END PROGRAM"}));
  const std::string n(1, ctrl_n);
  open("n").keys(n);
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 4);
  EXPECT_EQ(editor->cursor_col(), 6);
  open("n").keys(n + n + n + n);  // FOR's var, its espressione, then round to IF again
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 4);
  EXPECT_EQ(editor->cursor_col(), 6);
  open("n").keys(n + n + n);
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 6);
  EXPECT_EQ(editor->cursor_col(), 11);
  EXPECT_EQ(editor->cursor_row(), 11);
}

}  // namespace
}  // namespace tola::rir
