// The program on the test console: screen memory, colours, keys, clock.
#include "harness.h"

namespace {

// Queue keys on the console before calling run(): each run builds a fresh interpreter and returns
// only when the program ends, while the console keeps its screen for the checks.
struct ScreenRun {
  tola::TestConsole console;
  int status = 0;
  void run(std::string_view program) {
    tola::tcode::Interpreter interpreter(console);
    status = interpreter.run(tola::tcode::load_program_text(program));
  }
};

TEST(ScreenMemory, PokeAndPeekAddressTheTextScreen) {
  ScreenRun r;
  // A cell takes two bytes, character then colour, and a row takes 160: offset 158 is row 1 column
  // 80, and 3998 = 24*160+158 is row 25 column 80.
  r.run("10 DEF SEG=&HB800:POKE 0,65:POKE 1,&H1E:POKE 158,66:POKE 3998,67\n"
        "20 LOCATE 2,1:PRINT PEEK(0);PEEK(1);\n"
        "30 DEF SEG=&HB000:POKE 162,68\n"
        "40 DEF SEG=0:POKE 0,99:PRINT PEEK(0);:DEF SEG:PRINT PEEK(0)");
  EXPECT_EQ(r.console.screen().cell(1, 1).ch, 'A');
  EXPECT_EQ(r.console.screen().cell(1, 1).attr, 0x1E);
  EXPECT_EQ(r.console.screen().cell(1, 80).ch, 'B');
  EXPECT_EQ(r.console.screen().cell(25, 80).ch, 'C');
  EXPECT_EQ(r.console.screen().cell(2, 2).ch, 'D');
  // PEEK(0) printed " 65 " here, then the POKE to 162 = 160+2 put D over the 6 in column 2.
  EXPECT_EQ(r.console.row(2), " D5  30  99  0");
}

TEST(ScreenMemory, CallOfMachineCodeIsAnError) {
  ScreenRun r;
  r.run("10 DEF SEG=&H1000:CALL X");
  EXPECT_EQ(r.console.row(1), "Chiamata di funzione non valida in 10");
  EXPECT_EQ(r.status, 1);
}

TEST(ScreenStatements, LocateColorClsAndTheClock) {
  ScreenRun r;
  r.run("10 PRINT \"XX\":COLOR 14,1:CLS:LOCATE 5,10:PRINT \"GIALLO\";\n"
        "20 LOCATE 6,1:COLOR 7,0:PRINT DATE$;\" \";TIME$");
  EXPECT_EQ(r.console.row(1), "");
  EXPECT_EQ(r.console.row(5), "         GIALLO");
  EXPECT_EQ(r.console.screen().cell(5, 10).attr, 0x1E);
  EXPECT_EQ(r.console.screen().cell(1, 1).attr, 0x1E);  // CLS clears in the current colour
  EXPECT_EQ(r.console.row(6), "12-22-2026 10:11:12");
}

TEST(Keyboard, InkeyAndInputDollar) {
  ScreenRun r;
  r.console.idle_polls(1).type("a").press_extended(tola::key::up).type("xy");
  r.run("10 K$=INKEY$:PRINT LEN(K$);\n20 K$=INKEY$:PRINT K$;\n30 K$=INKEY$:PRINT ASC(K$);ASC(MID$(K$,2));\n"
        "40 A$=INPUT$(2):PRINT A$");
  // An idle poll gives an empty string (length 0), a plain key one character, and the arrow two:
  // code 0, then 72.
  EXPECT_EQ(r.console.row(1), " 0 a 0  72 xy");
}

TEST(Keyboard, InputEchoesOnTheScreen) {
  ScreenRun r;
  r.console.type("12\r");
  r.run("10 INPUT \"N\";N:PRINT N*2");
  EXPECT_EQ(r.console.row(1), "N? 12");
  EXPECT_EQ(r.console.row(2), " 24");
}

TEST(ScreenOutput, LongNumbersStartOnANewLine) {
  ScreenRun r;
  // The dashes leave 5 columns free and the number needs 10 with its blanks, so it moves down
  // whole instead of being split.
  r.run("10 PRINT STRING$(75,\"-\");12345678#");
  EXPECT_EQ(r.console.row(2), " 12345678");
}

}  // namespace

namespace {

// A console that shows a real screen: the interpreter looks at its keyboard while a
// program runs, so Ctrl+C (code 3) can end a program that never ends.
struct InteractiveConsole : tola::TestConsole {
  bool interactive() const override { return true; }
};

TEST(ScreenKeys, CtrlCEndsAProgramThatNeverEnds) {
  InteractiveConsole console;
  console.press(3);
  tola::tcode::Interpreter interpreter(console);
  int status = interpreter.run(tola::tcode::load_program_text("10 I=I+1\n20 GOTO 10"));
  EXPECT_EQ(console.row(1).substr(0, 13), "Interrotto in");
  EXPECT_EQ(status, 1);
}

}  // namespace
