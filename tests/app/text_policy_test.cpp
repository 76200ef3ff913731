// The text policy over every tool, one row per kind of file: UTF-8 (LF, CR LF, with a
// byte-order mark), the PC code page, Latin-1 (read as PC bytes) and a character the
// PC set lacks; for each, what the compiler, the formatter, Files -> Type and tcode do.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/stream_console.h"
#include "console/test_console.h"
#include "shell/shell.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"
#include "tests/app/command_line_helper.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Outcome;
using testing_support::Workspace;
using testing_support::drain;
using testing_support::run_tola_command;

// What tcode prints for a T-Code file, through the stream backend (as when piped).
std::string tcode_output(const std::string& bas) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  {
    StreamConsole console(in, out);
    tcode::Interpreter interpreter(console, {});
    interpreter.run(tcode::load_program_file(bas));
  }
  std::fclose(in);
  return drain(out);
}

// What Files -> Type puts on the screen (CP437), first line of the file only.
std::string typed_line(const std::string& file, int row) {
  TestConsole console;
  console.idle_polls(64).type("k");
  Shell shell(console, {});
  shell.execute("type " + file);
  return console.row(row);
}

std::string with_crlf(const std::string& lf) {
  std::string s;
  for (char c : lf) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return s;
}

std::string program(const std::string& text) { return "PROGRAM P\nBEGIN\nPRINT(\"" + text + "\")\nEND PROGRAM\n"; }

const std::string perche_utf8 = "perch\xC3\xA9 \xC3\xA8 cos\xC3\xAC";  // perché è così
const std::string perche_pc = "perch\x82 \x8a cos\x8d";

TEST(TextPolicy, EveryKindOfFileThroughEveryTool) {
  struct Row {
    const char* kind;
    std::string source;      // P.T as on disk
    std::string typed;       // the PRINT line as Type shows it (CP437)
    std::string printed;     // what tcode prints (UTF-8), empty: no T-Code file
    std::string formatted;   // the PRINT piece as tola format lists it (UTF-8)
  } rows[] = {
      {"UTF-8, LF", program(perche_utf8), "PRINT(\"" + perche_pc + "\")", perche_utf8 + "\n",
       "PRINT(\"" + perche_utf8 + "\")"},
      {"UTF-8, CR LF", with_crlf(program(perche_utf8)), "PRINT(\"" + perche_pc + "\")", perche_utf8 + "\n",
       "PRINT(\"" + perche_utf8 + "\")"},
      {"UTF-8 with a BOM", "\xEF\xBB\xBF" + program(perche_utf8), "PRINT(\"" + perche_pc + "\")",
       perche_utf8 + "\n", "PRINT(\"" + perche_utf8 + "\")"},
      {"PC code page, CR LF", with_crlf(program(perche_pc)), "PRINT(\"" + perche_pc + "\")", perche_utf8 + "\n",
       "PRINT(\"" + perche_utf8 + "\")"},
      // Latin-1 is not UTF-8: its bytes are PC characters (é E9 is Θ, è E8 Φ, ì EC ∞)
      {"Latin-1", program("perch\xE9 \xE8 cos\xEC"), "PRINT(\"perch\xE9 \xE8 cos\xEC\")",
       "perch\xCE\x98 \xCE\xA6 cos\xE2\x88\x9E\n", "PRINT(\"perch\xCE\x98 \xCE\xA6 cos\xE2\x88\x9E\")"},
      // Ù has no PC code: a compile error naming it, U' wherever the text is shown
      {"outside the PC set", program("PI\xC3\x99"), "PRINT(\"PIU'\")", "", "PRINT(\"PIU'\")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    Workspace ws;
    Workspace::write("P.T", row.source);

    const Outcome compiled = run_tola_command({"compile", "P.T"});
    EXPECT_EQ(typed_line("P.T", 3), row.typed);
    const Outcome formatted = run_tola_command({"format", "P.T"});
    EXPECT_EQ(formatted.status, exit_status::ok);
    EXPECT_NE(formatted.out.find(row.formatted), std::string::npos) << formatted.out;

    if (row.printed.empty()) {
      EXPECT_EQ(compiled.status, exit_status::compile_errors);
      EXPECT_FALSE(Workspace::exists("P.BAS"));
      EXPECT_NE(compiled.err.find("P.T:3: errore 0: Carattere non ammesso : \"\xC3\x99\" U+00D9 alla colonna 10, "
                                  "sul PC si scrive U'\n"),
                std::string::npos)
          << compiled.err;
      EXPECT_NE(formatted.out.find("Carattere non ammesso : U+00D9 alla riga 3, colonna 10, sul PC si scrive U'"),
                std::string::npos)
          << formatted.out;
      // tcode reads a T-Code file with the character as data: the visible substitute
      Workspace::write("Q.BAS", "10 PRINT \"PI\xC3\x99\"\r\n");
      EXPECT_EQ(tcode_output("Q.BAS"), "PIU'\n");
    } else {
      EXPECT_EQ(compiled.status, exit_status::ok) << compiled.err;
      EXPECT_EQ(tcode_output("P.BAS"), row.printed);
    }
  }
}

TEST(TextPolicy, TheCrossReferenceNamesACharacterThePcSetLacks) {
  Workspace ws;
  Workspace::write("P.T", "PROGRAM P\nBEGIN\nCITT\xC3\x80=1\nPRINT(\"5 \xE2\x82\xAC\")\nEND PROGRAM\n");
  const Outcome r = run_tola_command({"xref", "P.T"});
  EXPECT_EQ(r.status, exit_status::ok);
  EXPECT_NE(r.out.find("Carattere non ammesso : U+00C0 alla riga 3, colonna 5, sul PC si scrive A'"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Carattere non ammesso : U+20AC alla riga 4, colonna 10, sul PC si scrive EUR"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace tola
