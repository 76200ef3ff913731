// The two ways of running: the reference way loads no shortcut and takes none of the
// statement loop's own, the fast way counts every fast path it forms and meets.
#include <gtest/gtest.h>

#include "differential.h"
#include "tcode/loader.h"

namespace {

using tola::tcode::FastPath;
using tola::tcode::PathCounts;
using tola::tcode::Paths;

// One program that reaches every fast path: the compiled FOR tails (with a constant step
// and with a step variable), the string forms, array elements and IF comparisons.
constexpr const char* every_path =
    "10 S$=\"\":T$=\"AB\":I=0:S=0:K%=0:DIM A$(3)\n"
    "20 S$=S$+\"X\":S$=\"Y\"+S$:A$(1)=A$(1)+\"Z\":K%=K%+1:S=S+K%/2\n"
    "30 U$=T$:V$=T$+\"C\":IF K%<3 GOTO 20\n"
    "40 DIM A(5):J=1:A(J+1)=7:X=A(J+1)+J*0:IF A(J)>A(J+1) THEN X=0\n"
    "50 N=3:I=0:Y=N:Y=Y-INT(Y/N)*N+N:Y=Y+A(0)\n"
    "60 I=I+1:IF (I<=N-1 AND 1>=0) OR (I>=N-1 AND 1<0) GOTO 60\n"
    "70 ST=1:I=0\n"
    "80 I=I+1:IF (I<=N AND ST>=0) OR (I>=N AND ST<0) GOTO 80\n"
    "90 PRINT S$;A$(1);K%;S;U$;V$;X;I\n"
    "95 DIM P(3),Q(3):Q(2)=5:FOR ZQ=0 TO 3:P(ZQ)=Q(ZQ):NEXT:I=0\n"
    "96 I=I+1:IF (I<=N AND 1>=0) OR (I>=N AND 1<0) GOTO 96\n"
    "97 FOR K=1 TO 2:ON K GOTO 98,98\n98 NEXT:IF K>1 AND K<9 THEN K=0\n"
    "99 DIM T(2,2,2):T(1,2,1)=5:K=T(1,2,1):K=K MOD 4\n";

TEST(Paths, FastRunMeetsEveryFastPath) {
  PathCounts counts;
  auto r = tcode_test::compare_ways(every_path, "", &counts);
  EXPECT_TRUE(r.difference.empty()) << tcode_test::describe(r);
  EXPECT_EQ(r.fast.out, "YYYXXXZZZ 3  3 ABABC 7  4 \n");
  for (std::size_t i = 0; i < tola::tcode::fast_path_count; ++i)
    EXPECT_GT(counts.n[i], 0u) << tola::tcode::fast_path_names[i];
  EXPECT_EQ(counts[FastPath::append_str], 3u);
  EXPECT_EQ(counts[FastPath::share_str], 3u);
}

TEST(Paths, ReferenceLoadKeepsEveryStatementAsParsed) {
  auto fast = tola::tcode::load_program_text(every_path, Paths::fast);
  auto plain = tola::tcode::load_program_text(every_path, Paths::reference);
  EXPECT_EQ(plain->paths, Paths::reference);
  for (std::size_t i = 0; i < tola::tcode::fast_path_count; ++i) EXPECT_EQ(plain->formed.n[i], 0u);
  EXPECT_GT(fast->formed[FastPath::for_tail], 0u);
  for (const auto& s : plain->stmts) {
    using tola::tcode::SOp;
    EXPECT_TRUE(s.op != SOp::AppendStr && s.op != SOp::PrependStr && s.op != SOp::AppendArr &&
                s.op != SOp::AddConst && s.op != SOp::AddSng && s.op != SOp::ForTail);
  }
  for (const auto& n : plain->nodes) EXPECT_NE(n.op, tola::tcode::Op::StepTest);
}

TEST(Paths, ReferenceRunMeetsNone) {
  PathCounts counts;
  auto r = tcode_test::run_way(every_path, Paths::reference, "", &counts);
  EXPECT_EQ(r.out, "YYYXXXZZZ 3  3 ABABC 7  4 \n");
  for (std::size_t i = 0; i < tola::tcode::fast_path_count; ++i)
    EXPECT_EQ(counts.n[i], 0u) << tola::tcode::fast_path_names[i];
}

// The variables at the end and the error that ended the run, as the comparison reads them.
TEST(Paths, VariablesAndTheEndingErrorAreRead) {
  auto r = tcode_test::run_way("10 A$=\"X\":B=1.5:DIM C(1):C(1)=2:ERROR 5", Paths::reference);
  EXPECT_EQ(r.error, 5);
  EXPECT_EQ(r.line, 10);
  EXPECT_EQ(r.variables, "B!=0x1.8p+0\nA$=\"X\"\nC!(1)= 0x0p+0 0x1p+1\n");
}

}  // namespace
