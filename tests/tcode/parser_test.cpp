// The compiled form that the parser and the loader's fix-ups produce: statements with
// the operands that the table of SOp in tcode/program.h gives them.
#include "harness.h"

namespace {

using tola::tcode::load_program_text;
using tola::tcode::Op;
using tola::tcode::Program;
using tola::tcode::SOp;
using tola::tcode::Stmt;
using tola::tcode::Ty;

// The statements of a program without the End that follows its last line.
std::vector<Stmt> statements_of(const Program& p) { return {p.stmts.begin(), p.stmts.end() - 1}; }

// Jump targets are indexes into the statement list, not line numbers: FOR is 0, PRINT 1, NEXT 2
// and END 3. The start value is a node held in b, while c is the position in args of two more node
// indexes, the limit and then the step.
TEST(Parser, ForHasItsSlotLimitStepAndTheStatementAfterItsNext) {
  auto p = load_program_text("10 FOR I%=1 TO 9 STEP 2:PRINT I%\n20 NEXT I%:END");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].op, SOp::For);
  EXPECT_EQ(static_cast<Ty>(s[0].flag), Ty::Int);
  EXPECT_EQ(p->num_names[s[0].a], "I%");
  EXPECT_EQ(p->nodes[s[0].b].num, 1);
  EXPECT_EQ(p->nodes[p->args[s[0].c]].num, 9);
  EXPECT_EQ(p->nodes[p->args[s[0].c + 1]].num, 2);
  EXPECT_EQ(s[0].d, 3);  // the END after NEXT
  EXPECT_EQ(s[2].op, SOp::Next);
  EXPECT_EQ(s[2].a, s[0].a);
  EXPECT_EQ(s[1].line, 10);
  EXPECT_EQ(s[2].line, 20);
}

TEST(Parser, IfGotoIsOneConditionalJump) {
  auto p = load_program_text("10 IF NOT (X<10) GOTO 30\n20 IF X THEN 10\n30 END");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 3u);
  // IF NOT (relation) GOTO n jumps when the relation is false
  EXPECT_EQ(s[0].op, SOp::IfFalse);
  // The NOT has gone into the choice of IfFalse, so the operand is the bare comparison. The target
  // 2 is the index of END.
  EXPECT_EQ(p->nodes[s[0].a].op, Op::Lt);
  EXPECT_EQ(s[0].b, 2);
  EXPECT_EQ(s[1].op, SOp::IfTrue);
  EXPECT_EQ(s[1].b, 0);
}

TEST(Parser, JumpsToMissingLinesAreMinusOneAndWrittenTogetherWithTheirNumber) {
  auto p = load_program_text("10 GOTO20:GOSUB 99\n20 ON X GOTO 10,99,20");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].op, SOp::Goto);
  EXPECT_EQ(s[0].a, 2);
  EXPECT_EQ(s[1].op, SOp::Gosub);
  EXPECT_EQ(s[1].a, -1);
  EXPECT_EQ(s[2].op, SOp::OnGoto);
  ASSERT_EQ(s[2].d, 3);
  EXPECT_EQ(p->args[s[2].c], 0);
  EXPECT_EQ(p->args[s[2].c + 1], -1);
  EXPECT_EQ(p->args[s[2].c + 2], 2);
}

// The b of WHILE is the statement after WEND, where a false condition goes on; the a of WEND leads
// back to the WHILE, so that the condition is tested again.
TEST(Parser, WhileAndWendPointAtEachOther) {
  auto p = load_program_text("10 WHILE X<3:X=X+1:WEND:PRINT X");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].op, SOp::While);
  EXPECT_EQ(s[0].b, 3);
  EXPECT_EQ(s[1].op, SOp::AddConst);  // X=X+1
  EXPECT_EQ(s[2].op, SOp::Wend);
  EXPECT_EQ(s[2].a, 0);
}

// The operand of an append is just what follows S$, here "A"+B$. T$=S$+"A" does not begin with its
// own target, so it stays an ordinary assignment.
TEST(Parser, SelfAppendIsInPlace) {
  auto p = load_program_text("10 S$=S$+\"A\"+B$:T$=S$+\"A\"");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].op, SOp::AppendStr);
  EXPECT_EQ(p->str_names[s[0].a], "S$");
  EXPECT_EQ(p->nodes[s[0].b].op, Op::Concat);
  EXPECT_EQ(s[1].op, SOp::LetStr);
}

TEST(Parser, SelfPrependIsInPlace) {
  auto p = load_program_text("10 S$=\"A\"+B$+S$:T$=S$+\"A\"+T$:S$=S$+T$+S$");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].op, SOp::PrependStr);
  EXPECT_EQ(p->str_names[s[0].a], "S$");
  EXPECT_EQ(p->nodes[s[0].b].op, Op::Concat);  // "A"+B$, evaluated first
  EXPECT_EQ(s[1].op, SOp::PrependStr);
  EXPECT_EQ(s[2].op, SOp::AppendStr);  // S$ on both sides: the append
}

// An a of -1 means no file number, and a b of -1 no prompt. The comma after the prompt gives flag
// 2, the semicolon right after INPUT gives flag 1. d counts the variables, whose entries in
// lvalues start at c.
TEST(Parser, InputFlagsAndPrompt) {
  auto p = load_program_text("10 INPUT \"X=\",X,Y$:INPUT;A");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].op, SOp::Input);
  EXPECT_EQ(s[0].a, -1);
  EXPECT_EQ(p->strings[s[0].b], "X=");
  EXPECT_EQ(s[0].flag, 2);
  EXPECT_EQ(s[0].d, 2);
  EXPECT_TRUE(p->lvalues[s[0].c + 1].is_string);
  EXPECT_EQ(s[1].flag, 1);
  EXPECT_EQ(s[1].b, -1);
}

// With FOR APPEND the mode is known while parsing, so flag holds its letter and a is -1. In the
// other form the mode is an expression, and a is its node. d is the node of the record length, or
// -1 when none is given.
TEST(Parser, OpenInBothForms) {
  auto p = load_program_text("10 OPEN \"F.TXT\" FOR APPEND AS #2:OPEN \"R\",1,\"G.DAT\",64");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].flag, 'A');
  EXPECT_EQ(s[0].a, -1);
  EXPECT_EQ(s[0].d, -1);
  EXPECT_EQ(p->strings[p->nodes[s[0].c].a], "F.TXT");
  EXPECT_GE(s[1].a, 0);
  EXPECT_EQ(p->nodes[s[1].d].num, 64);
}

TEST(Parser, RestoreFindsTheFirstDataItemOfItsLine) {
  auto p = load_program_text("10 RESTORE 30:RESTORE\n20 DATA 1,2\n30 DATA 3");
  auto s = statements_of(*p);
  EXPECT_EQ(s[0].op, SOp::Restore);
  EXPECT_EQ(s[0].a, 2);
  EXPECT_EQ(s[1].a, 0);
  ASSERT_EQ(p->data.size(), 3u);
}

// The faulty statement becomes SyntaxError and the rest of its line is dropped, so PRINT 2 has no
// statement. The error thus appears at run time, after PRINT 1 has done its work.
TEST(Parser, AFaultKeepsTheStatementsBeforeIt) {
  auto p = load_program_text("10 PRINT 1:X=1+*2:PRINT 2");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].op, SOp::Print);
  EXPECT_EQ(s[1].op, SOp::SyntaxError);
}

TEST(Parser, ConstantsAreFoldedAndTruthTestsReduced) {
  auto p = load_program_text("10 X=2*3+1:IF (I<=N AND 1>=0) OR (I>=N AND 1<0) GOTO 10");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(p->nodes[s[0].b].op, Op::ConstNum);
  EXPECT_EQ(p->nodes[s[0].b].num, 7);
  // With 1>=0 true and 1<0 false, the right side of the OR can never hold and the left side is
  // just its first comparison.
  EXPECT_EQ(p->nodes[s[1].a].op, Op::Le);  // the step test of a compiled FOR: I<=N
}

TEST(Parser, StepTestsOfAnyLimitAndStepAreOneComparison) {
  auto p = load_program_text("10 IF (I<=N-1 AND 1>=0) OR (I>=N-1 AND 1<0) GOTO 10\n"
                             "20 IF (I<=N-1 AND -1>=0) OR (I>=N-1 AND -1<0) GOTO 10\n"
                             "30 IF (I<=N AND S>=0) OR (I>=N AND S<0) GOTO 10\n"
                             "40 IF (I<=RND AND 1>=0) OR (I>=RND AND 1<0) GOTO 10");
  auto s = statements_of(*p);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(p->nodes[s[0].a].op, Op::Le);
  EXPECT_EQ(p->nodes[s[1].a].op, Op::Ge);
  EXPECT_EQ(p->nodes[s[2].a].op, Op::StepTest);
  EXPECT_EQ(p->nodes[s[3].a].op, Op::Or);  // RND: each call is kept
}

}  // namespace
