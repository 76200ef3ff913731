// Templates (F1, F2), phrases (F3, F4) and the edit line.
#include <gtest/gtest.h>

#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::crlf;
using testing::EditorTest;
using testing::shows;
using testing::Workspace;
using Lines = std::vector<std::string>;

constexpr int f1 = key::fn(1), f2 = key::fn(2), f3 = key::fn(3), f4 = key::fn(4);

// The slot stays in the text and the template goes in below it, indented by the slot's own four
// blanks, with the body two deeper and a fresh slot at the end for the next statement. The current
// line becomes the first inserted one.
TEST_F(EditorTest, ForAtAFourBlankSlot) {
  Workspace::write("p.RIR", crlf({"PROGRAM X", "BEGIN", "    {istruzione}", "END PROGRAM"}));
  open("p").ext(key::down, 2).ext(f1).ext(key::right).keys("\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().lines, (Lines{"PROGRAM X", "BEGIN", "    {istruzione}",
                                "    FOR var=espressione TO espressione STEP espressione", "      {istruzione}",
                                "    END FOR", "    {istruzione}", "END PROGRAM"}));
  EXPECT_EQ(editor->cur_line(), 4);
  EXPECT_EQ(editor->cursor_row(), 9);
  EXPECT_EQ(editor->template_name(), "FOR      ");
  // The name is padded to nine characters, so the field is always 14 + 9 = 23 cells wide and a
  // shorter name wipes out a longer one.
  EXPECT_EQ(row(1).substr(27, 23), "   Template : FOR      ");
  EXPECT_EQ(row(9), "    FOR var=espressione TO espressione STEP espressione");
}

TEST_F(EditorTest, DeclarationsAgainstTheBoundary) {
  // DIM at line 2 of the program skeleton, then PROCEDURE at line 2 is refused and at
  // line 4 (the DIM's trailing slot) accepted; DIM at the PROCEDURE's trailing slot is not.
  open("prova", 'n').ext(key::down).ext(f1).keys("\r");
  ext(key::up).ext(f1).ext(key::right, 2).keys("\r").keys("k");
  ext(key::down, 2).ext(f1).keys("\r");  // the menu opens on PROCEDURE, chosen last
  ext(key::down, 3).ext(f1).ext(key::left, 2).keys("\r").keys("k");
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().lines, (Lines{"PROGRAM nome", "{dichiarazione}", "DIM lista", "{dichiarazione}",
                                "PROCEDURE nome(lista)", "   {istruzione}", "END PROCEDURE", "{dichiarazione}",
                                "BEGIN", "  {istruzione}", "END PROGRAM"}));
  EXPECT_EQ(doc().decl_boundary, 5);
  EXPECT_EQ(editor->cur_line(), 8);
  EXPECT_TRUE(shows(console, "Dichiarazione non ammessa"));
  EXPECT_EQ(editor->template_name(), "");  // refused last
  // An empty name writes nothing after the label: the last name shown stays.
  EXPECT_EQ(row(1).substr(27, 23), "   Template : PROCEDURE");
}

TEST_F(EditorTest, TemplatePastFourThousandLinesChangesNothing) {
  Lines lines(3997, "X");
  lines.back() = "  {dichiarazione}";  // the boundary lies just past it
  Workspace::write("full.RIR", crlf(lines));
  open("full").ext(key::end).ext(f1).ext(key::right, 2).keys("\r").keys("k");  // PROCEDURE: 4001
  ext(f1).ext(key::left, 2).keys("\r");                                         // DIM: 3999
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(console, "Errore:  9"));
  EXPECT_EQ(doc().line_count(), 3999);
  EXPECT_EQ(doc().line(3998), "  DIM lista");
  EXPECT_EQ(doc().decl_boundary, 3998 + 2);
  EXPECT_EQ(editor->template_name(), "DIM      ");
}

TEST_F(EditorTest, SlotMustBeAtOrAfterTheCursor) {
  open("prova", 'n').ext(key::down, 3).ext(key::right, 3).ext(f1).keys("k");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(console, "Nessuno spazio da espandere"));
  EXPECT_EQ(doc().line_count(), 5);
  console.type("prova").press(key::enter).press('n').press_extended(key::down).press_extended(key::down);
  // Only two Rights this time, so the cursor is on column 3, where the slot starts. Enter then
  // takes IF, the item on which the statement menu first opens.
  console.press_extended(key::down).press_extended(key::right).press_extended(key::right).press_extended(f1);
  console.press(key::enter);
  EXPECT_FALSE(run());  // on the "{": it expands
  EXPECT_EQ(doc().line(5), "  IF condizione");
}

TEST_F(EditorTest, EscInAMenuChangesNothing) {
  // The three Rights move the highlight away from IF before Esc. An abandoned move must not be
  // remembered, or the Enter below would insert another template.
  open("prova", 'n').ext(key::down, 3).ext(f1).ext(key::right, 3).keys("\x1b");
  ext(f1).keys("\r");  // opens on item 6 again: IF
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(5), "  IF condizione");
  // The same for the declarations menu: Esc has to leave both the skeleton text and its boundary
  // at 3 as they were.
  console.type("prova").press(key::enter).press('n').press_extended(key::down).press_extended(f1);
  console.press_extended(key::right).press(key::esc);
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().lines, program_skeleton().lines);
  EXPECT_EQ(doc().decl_boundary, 3);
}

TEST_F(EditorTest, CaseLabelWithoutAMenu) {
  open("prova", 'n').ext(key::down, 3).ext(f1).ext(key::right, 4).keys("\r");  // CASE
  // No Enter follows this F1: a case label slot has one possible expansion, so it is inserted at
  // once. Any menu here would leave the text unchanged when the keys run out.
  ext(key::down).ext(f1);  // on the case label slot
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(6), "    {case_label}");
  EXPECT_EQ(Lines(doc().lines.begin() + 6, doc().lines.begin() + 10),
            (Lines{"    lista->", "      {istruzione}", "    END ->", "    {case_label}"}));
  EXPECT_EQ(editor->template_name(), "CASE     ");
  EXPECT_EQ(editor->cur_line(), 7);
}

// F2: the lines after the slot, what is deleted (0: refused with message 45).
TEST_F(EditorTest, DeleteTemplateRules) {
  struct Case {
    Lines after;
    int deleted;
  };
  const Case cases[] = {
      {{"  ELSE"}, 0}, {{"END IF"}, 0}, {{"UNTIL condizione"}, 0}, {{"BEGIN"}, 0}, {{"  OTHERWISE"}, 0},
      {{"  lista->", "    {istruzione}", "  END ->", "  {case_label}"}, 0},
      {{}, 0},  // the slot is the last line
      {{"IF condizione", "  THEN", "    {istruzione}", "  ELSE", "    {istruzione}", "END IF", "{istruzione}",
        "X"},
       7},
      {{"IF condizione", "  THEN", "    {istruzione}", "    EXIT IF condizione", "    {istruzione}", "  ELSE",
        "    {istruzione}", "END IF", "{istruzione}"},
       9},
      {{"EXCEPTION", "   {istruzione}", "END EXCEPTION", "{dichiarazione}"}, 4},
      {{"FOR I=1 TO 2", "  FOR J=1 TO 2", "  END FOR", "  {istruzione}", "END FOR", "{istruzione}"}, 6},
      {{"FOR I=1 TO 2", "  {istruzione}", "END WHILE"}, 0},  // no closing line
      {{"FOR I=1 TO 2", "END FOR"}, 0},                      // no trailing slot
      // a block that runs over BEGIN (a broken document): the boundary stays in the document
      {{"FOR I=1 TO 2", "BEGIN", "  {istruzione}", "END FOR", "{istruzione}"}, 5},
      {{"PROCEDURE P(lista)", "   FORWARD", "{dichiarazione}"}, 3},
      {{"FUNCTION F(lista)", "   F=1", "END FUNCTION", "{dichiarazione}"}, 4},
      {{"SEEK(lista)", "PRINT(lista)", "{istruzione}"}, 3},
      {{"PRINT(X)", "{istruzione}"}, 2},
      {{"EXIT IF condizione", "{istruzione}"}, 2},
  };
  for (const Case& c : cases) {
    Lines lines{"{istruzione}"};
    lines.insert(lines.end(), c.after.begin(), c.after.end());
    Workspace::write("d.RIR", crlf(lines));
    TestConsole con;
    con.type("d").press(key::enter).press_extended(f2).type("k");
    Session session(con);
    Editor e(session, {});
    EXPECT_THROW(e.run(), ScriptExhausted);
    const std::string what = c.after.empty() ? "last line" : c.after[0];
    EXPECT_EQ(e.document().line_count(), static_cast<int>(lines.size()) - c.deleted) << what;
    EXPECT_EQ(con.transcript().find("Nessuna struttura da cancellare") != std::string::npos, c.deleted == 0)
        << what;
    EXPECT_EQ(e.cur_line(), 1);
    EXPECT_LE(e.document().decl_boundary, e.document().line_count() + 1) << what;
  }
}

TEST_F(EditorTest, DeletingADimRestoresTheBoundary) {
  open("prova", 'n').ext(key::down).ext(f1).keys("\r").ext(key::up).ext(f2);
  ext(f1).ext(key::right, 2).keys("\r");  // PROCEDURE is accepted at line 2 again
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(3), "PROCEDURE nome(lista)");
  EXPECT_EQ(doc().decl_boundary, 3);
}

TEST_F(EditorTest, PhrasesOfAForByColumn) {
  Workspace::write("p.RIR", crlf({"FOR var=espressione TO espressione STEP espressione"}));
  open("p").ext(f3).keys("I\r");
  // After the first edit the expressions start at columns 7 and 22. Column 10 is inside the first,
  // which therefore no longer counts, and F3 takes the next one that starts at or after the
  // cursor.
  ext(key::right, 9).ext(f3).keys("10\r");  // column 10: the second expression
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(console, "Che var inserisci ? "));
  EXPECT_EQ(doc().line(1), "FOR I=espressione TO 10 STEP espressione");
  EXPECT_TRUE(shows(console, "Che espressione inserisci ? "));
  EXPECT_EQ(row(6), "FOR I=espressione TO 10 STEP espressione");
  // F4 by column on the same line
  Workspace::write("p.RIR", crlf({"FOR I=1 TO 10 STEP 2"}));
  console.type("p").press(key::enter).press_extended(f4).press(key::esc).type("J\r");
  // Eleven Rights from column 1 reach column 12, where the 10 after TO begins.
  for (int i = 0; i < 11; ++i) console.press_extended(key::right);
  // The literal is split because a hex escape takes in every hex digit that follows: written
  // together, the 2 and the 0 would become part of the escape.
  console.press_extended(f4).type("\x1b" "20\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(1), "FOR J=1 TO 20 STEP 2");
}

TEST_F(EditorTest, PhraseCheck) {
  Workspace::write("p.RIR", crlf({"PRINT(lista)", "IF condizione", "DIM lista"}));
  // a lower-case letter: bell, the edit line at the character before it, fixed there
  open("p").ext(f3).keys("AbC\r").ext(key::right).keys("B\r");
  ext(key::down).ext(f3).keys("\r");           // Enter alone changes nothing
  ext(key::down).ext(f3).keys("A,B,\r");       // may end with a comma
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().lines, (Lines{"PRINT(ABC)", "IF condizione", "DIM A,B,"}));
  EXPECT_GE(console.screen().take_bells(), 1);
}

// A failed check reopens the edit line with the cursor one character before the offending one, but
// never left of column 1: a failure at 1 gives 1, a failure at 3 gives 2.
TEST_F(EditorTest, PhraseCheckFailsAtTheRightPlace) {
  Workspace::write("p.RIR", crlf({"DIM lista"}));
  open("p").ext(f3).keys("xA\r");  // fails at 1: the edit line opens there
  EXPECT_FALSE(run());
  EXPECT_EQ(row(3), "xA");
  EXPECT_EQ(attr(3, 1), cursor_attribute);
  console.type("p").press(key::enter).press_extended(f3).type("AB\x82\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(attr(3, 2), cursor_attribute);  // the accented letter at 3: fails at 2
}

TEST_F(EditorTest, ChangePhraseRules) {
  struct Case {
    std::string line;
    int col;
    std::string shown;  // the old text on row 3 ("" with message 46)
    std::string typed;  // after Esc empties the edit line
    std::string result;
  };
  // The phrase taken is the first that starts at or after the cursor: in FUNCTION F(A,B) the name
  // is at column 10, so column 11 already selects the arguments. An emptied phrase gets back the
  // placeholder of its place, such as condizione, lista or nome. A placeholder that was never
  // filled in is not a phrase to change.
  const Case cases[] = {
      {"IF X>0", 1, "X>0", "", "IF condizione"},
      {"IF condizione", 1, "", "", "IF condizione"},
      {"FUNCTION F(A,B)", 1, "F", "G", "FUNCTION G(A,B)"},
      {"FUNCTION F(A,B)", 11, "A,B", "C", "FUNCTION F(C)"},
      {"  WHILE A<B", 1, "A<B", "", "  WHILE condizione"},
      {"CASE K OF", 1, "K", "J+1", "CASE J+1 OF"},
      {"  1,2->", 1, "1,2", "3", "  3->"},
      {"PRINT(A;B)", 1, "A;B", "", "PRINT(lista)"},
      {"CLOSE(1)", 1, "1", "2", "CLOSE(2)"},
      {"  X=Y+1", 5, "Y+1", "2", "  X=2"},
      {"  X=Y+1", 1, "X", "Z", "  Z=Y+1"},
      {"  DRAW(A)", 1, "DRAW", "", "  nome(A)"},
      {"  DRAW(A)", 8, "A", "B", "  DRAW(B)"},
      {"PROGRAM PROVA", 1, "PROVA", "", "PROGRAM nome"},
      {"CLEAR", 1, "", "", "CLEAR"},
      {"  {istruzione}", 1, "", "", "  {istruzione}"},
      {"IF X>0", 6, "", "", "IF X>0"},  // the phrase stands before the cursor
  };
  for (const Case& c : cases) {
    Workspace::write("c.RIR", crlf({c.line}));
    TestConsole con;
    con.type("c").press(key::enter);
    for (int i = 1; i < c.col; ++i) con.press_extended(key::right);
    con.press_extended(f4);
    // An empty shown means that no old text is offered, so a single key is sent. Otherwise Esc
    // clears the old text first; without it the typed characters would overwrite only its
    // beginning.
    con.type(c.shown.empty() ? "k" : "\x1b" + c.typed + "\r");
    Session session(con);
    Editor e(session, {});
    EXPECT_THROW(e.run(), ScriptExhausted);
    EXPECT_EQ(e.document().line(1), c.result) << c.line << " at " << c.col;
    // The column 6 case is left out of the message condition: X>0 starts at column 4, and there
    // only the unchanged line is required.
    EXPECT_EQ(con.transcript().find("Nessuna frase da cambiare") != std::string::npos, c.shown.empty() && c.col != 6)
        << c.line;
  }
}

TEST_F(EditorTest, ChangePhraseShowsTheOldText) {
  Workspace::write("c.RIR", crlf({"IF X>0"}));
  open("c").ext(f4);
  EXPECT_FALSE(run());
  EXPECT_EQ(row(3), "X>0");
  EXPECT_EQ(attr(3, 1), cursor_attribute);
}

TEST_F(EditorTest, CommentsChangedAndDeleted) {
  Workspace::write("c.RIR", crlf({"A", "!NOTE", "!OLD"}));
  open("c").ext(key::down).ext(key::right).ext(f4).keys("\x1b" "new text\r");  // not checked
  ext(key::right).ext(f4).keys("X\r").keys("k");  // column 3: edited, then 46 and unchanged
  // The cursor is well past the start of the text, yet emptying a comment removes the whole line,
  // whereas the non-empty edit from column 3 above was refused.
  ext(key::down).ext(key::right, 5).ext(f4).keys("\x1b\r");                   // empty: deleted
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().lines, (Lines{"A", "!new text"}));
  EXPECT_TRUE(shows(console, "Nessuna frase da cambiare"));
  EXPECT_EQ(editor->cur_line(), 2);  // the last line went: on the new last line
  EXPECT_EQ(editor->cursor_row(), 7);
}

TEST_F(EditorTest, EditLineKeys) {
  struct Case {
    std::vector<Key> keys;
    std::string result;
  };
  const Key ins = extended_key(key::insert), right = extended_key(key::right), left = extended_key(key::left);
  const Key bs = plain_key(key::backspace);
  const auto ch = [](char c) { return plain_key(c); };
  // The edit line opens on AB with the cursor at 1 and overwrites until Ins switches to inserting;
  // a second Ins switches back. Left stops at 1, and Backspace removes the character before the
  // cursor.
  const Case cases[] = {
      {{ch('X')}, "XB"},
      {{ins, ch('X')}, "XAB"},
      {{ins, ins, ch('X')}, "XB"},
      {{right, right, right, right, ch('Z')}, "ABZ"},  // past the end: appended
      {{bs, ch('Q')}, "QB"},                           // Backspace at 1 does nothing
      {{right, bs}, "B"},
      {{right, left, left, ch('Y')}, "YB"},
      {{plain_key(key::esc), ch('N')}, "N"},
      // control characters are not taken: a line end would split the line on saving
      {{ch('\n'), ch('\t'), ch('\x01'), ch('\x7f'), ch('X')}, "XB"},
  };
  for (const Case& c : cases) {
    // Comment text is not checked on Enter, so the stored line shows exactly what the edit line
    // accepted, with the "!" kept in front.
    Workspace::write("e.RIR", crlf({"!AB"}));
    TestConsole con;
    con.type("e").press(key::enter).press_extended(f4);
    for (Key k : c.keys) con.press(k);
    con.press(key::enter);
    Session session(con);
    Editor e(session, {});
    EXPECT_THROW(e.run(), ScriptExhausted);
    EXPECT_EQ(e.document().line(1), "!" + c.result) << c.result;
  }
}

TEST_F(EditorTest, EditLineStopsAtColumn79) {
  Workspace::write("e.RIR", crlf({"!A"}));
  // The 90 Rights stop at column 79, so a single Left is enough to reach 78. Y is then added
  // directly after A, with no blanks filling the gap.
  open("e").ext(f4).ext(key::right, 90).keys("Z").ext(key::left).keys("Y\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(1), "!AY");  // Z at 79 refused with the bell, Y at 78 appended
  EXPECT_GE(console.screen().take_bells(), 1);
}

}  // namespace
}  // namespace tola::rir
