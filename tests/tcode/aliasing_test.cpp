// String assignments whose value is, or shares bytes with, their own target: every form
// keeps the value, and a copy never changes with the value it was copied from. Each case
// runs with the fast paths and as parsed, and both must print what is written here.
#include <gtest/gtest.h>

#include "differential.h"

namespace {

using tcode_test::compare_ways;
using tcode_test::describe;

struct Case {
  const char* name;
  const char* program;
  const char* output;
};

const Case cases[] = {
    {"self", "10 B$=\"ABC\":B$=B$:PRINT \"[\";B$;\"]\"", "[ABC]\n"},
    {"self_twice", "10 A$=\"X\":A$=A$:A$=A$:PRINT A$;LEN(A$)", "X 1 \n"},
    {"self_plus_empty", "10 A$=\"AB\":A$=A$+\"\":PRINT A$", "AB\n"},
    {"empty_plus_self", "10 A$=\"AB\":A$=\"\"+A$:PRINT A$", "AB\n"},
    {"empty_self", "10 A$=A$:A$=A$+\"\":A$=\"\"+A$:PRINT \"[\";A$;\"]\"", "[]\n"},
    {"element_self", "10 I=2:A$(I)=\"Q\":A$(I)=A$(I):A$(2)=A$(I)+\"\":PRINT A$(2)", "Q\n"},
    {"swap_through", "10 A$=\"1\":B$=\"2\":A$=B$:B$=A$:PRINT A$;B$", "22\n"},
    {"copy_then_self", "10 A$=\"K\":B$=A$:B$=B$:A$=A$:PRINT A$;B$", "KK\n"},
    {"other_before_self", "10 A$=\"X\":B$=\"Y\":A$=B$+A$:PRINT A$;B$", "YXY\n"},
    {"shared_before_self", "10 A$=\"X\":B$=A$:A$=B$+A$:PRINT A$;B$", "XXX\n"},
    {"self_twice_in_sum", "10 A$=\"AB\":A$=A$+A$:A$=A$+A$:PRINT A$", "ABABABAB\n"},
    {"self_around", "10 A$=\"-\":A$=A$+\"X\"+A$:PRINT A$", "-X-\n"},
    {"prepend_shared", "10 A$=\"B\":C$=A$:A$=\"A\"+A$:PRINT A$;C$", "ABB\n"},
    {"append_shared_both", "10 A$=\"S\":B$=A$:A$=A$+\"1\":B$=B$+\"2\":PRINT A$;B$", "S1S2\n"},
    {"append_empty", "10 B$=B$+\"X\":PRINT B$", "X\n"},
    {"prepend_empty", "10 B$=\"X\"+B$:PRINT B$", "X\n"},
    {"append_to_empty_copy", "10 B$=A$+\"X\":C$=\"Y\"+A$:PRINT B$;C$", "XY\n"},
    {"mid_after_copy", "10 A$=\"HELLO\":B$=A$:MID$(A$,1,1)=\"J\":PRINT A$;\" \";B$", "JELLO HELLO\n"},
    {"mid_of_copy", "10 A$=\"HELLO\":B$=A$:MID$(B$,5)=\"!\":PRINT A$;\" \";B$", "HELLO HELL!\n"},
    {"mid_self", "10 A$=\"ABCD\":MID$(A$,2)=A$:PRINT A$", "AABC\n"},
    {"mid_after_append_share",
     "10 A$=\"AB\":A$=A$+\"C\":B$=A$:B$=B$+\"D\":MID$(A$,1)=\"X\":PRINT A$;\" \";B$", "XBC ABCD\n"},
    {"mid_after_self", "10 A$=\"ABC\":A$=A$:B$=A$:MID$(B$,2,1)=\"-\":PRINT A$;B$", "ABCA-C\n"},
    {"swap_statement", "10 A$=\"1\":B$=A$:SWAP A$,B$:A$=A$+\"X\":PRINT A$;B$", "1X1\n"},
    // a parameter given in and out under the same name, as compiled procedures do
    {"parameter_same_name", "10 N=5:GOSUB 100:B$=B$:PRINT B$\n20 END\n100 B$=\"\":B$=\"1\"+B$:RETURN",
     "1\n"},
    {"parameter_in_same_name", "10 F$=\"NAME.TXT\":F$=F$:GOSUB 100:END\n100 PRINT F$:RETURN", "NAME.TXT\n"},
    {"function_parameter_same",
     "10 DEF FNW$(A$)=A$+A$\n20 A$=\"Z\":A$=FNW$(A$):PRINT A$:B$=FNW$(A$):PRINT A$;B$", "ZZ\nZZZZZZ\n"},
    {"function_parameter_shared",
     "10 DEF FNF$(S$)=S$+\"!\"\n20 S$=\"A\":T$=S$:T$=FNF$(T$):S$=FNF$(S$+S$):PRINT S$;T$", "AA!A!\n"},
    {"loop_of_growth",
     "10 S$=\"\":FOR I=1 TO 5:S$=S$+CHR$(64+I):T$=S$:S$=S$:NEXT:PRINT S$;T$;LEN(S$)", "ABCDEABCDE 5 \n"},
    // a part of the target's own value (LEFT$, RIGHT$, MID$ read in place)
    {"part_of_self", "10 A$=\"ABCDEF\":A$=MID$(A$,2):B$=A$:A$=LEFT$(A$,3):PRINT A$;\" \";B$", "BCD BCDEF\n"},
    {"self_plus_part", "10 A$=\"ABC\":A$=A$+LEFT$(A$,2):A$=RIGHT$(A$,2)+A$:PRINT A$", "ABABCAB\n"},
    {"element_plus_part", "10 A$(1)=\"XYZ\":A$(1)=A$(1)+MID$(A$(1),2,1):A$(1)=MID$(A$(1),3)+A$(1):PRINT A$(1)", "ZYXYZY\n"},
    {"part_of_shared", "10 A$=\"HELLO\":B$=A$:A$=RIGHT$(B$,3):MID$(B$,1)=MID$(B$,4):PRINT A$;\" \";B$", "LLO LOLLO\n"},
};

class Aliasing : public ::testing::TestWithParam<Case> {};

TEST_P(Aliasing, BothWaysPrintTheValueKept) {
  const Case& c = GetParam();
  auto r = compare_ways(c.program);
  EXPECT_EQ(r.fast.out, c.output) << c.program;
  EXPECT_TRUE(r.difference.empty()) << describe(r);
}

INSTANTIATE_TEST_SUITE_P(Strings, Aliasing, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
