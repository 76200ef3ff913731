// What the status line and the key bar keep: the template name after Esc in a menu and
// after a refusal, the " T " of the key wait, and the hint for a phrase in lower case.
#include <gtest/gtest.h>

#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::EditorTest;

constexpr int f1 = key::fn(1), f3 = key::fn(3);

TEST_F(EditorTest, EscInTheStatementMenuKeepsTheTemplateName) {
  open("prova", 'n').ext(key::down, 3).ext(f1).keys("\r");  // IF, first of the statement menu
  ext(key::down, 2).ext(f1).keys("\x1b");                    // on the IF's THEN slot, Esc
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->template_name(), "IF       ");
  EXPECT_EQ(row(1).substr(27, 23), "   Template : IF       ");
}

TEST_F(EditorTest, TheKeyWaitsTStaysOnTheKeyBar) {
  open("prova", 'n').ext(key::down).ext(f3).keys("x");  // no phrase word after the slot: report 3
  EXPECT_FALSE(run());
  EXPECT_TRUE(console.transcript().find("Nessuna parola da completare") != std::string::npos);
  EXPECT_EQ(row(25).substr(76, 3), " T ");
}

TEST_F(EditorTest, APhraseInLowerCaseGivesTheCapitalsHint) {
  open("prova", 'n').ext(f3).keys("prova\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(row(1).substr(27), "   lettere minuscole: TOLA si scrive in maiuscolo");
}

TEST_F(EditorTest, TheCapitalsHintGoesWhenThePhraseIsTaken) {
  open("prova", 'n').ext(f3).keys("prova\r");
  keys("\x1bPROVA\r");  // emptied with Esc and typed again in capitals
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(1), "PROGRAM PROVA");
  EXPECT_EQ(row(1).find("minuscole"), std::string::npos);
  EXPECT_EQ(row(1).substr(27, 14), "   Template : ");
}

}  // namespace
}  // namespace tola::rir
