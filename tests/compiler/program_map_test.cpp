// The names the compiler writes into the line map: each procedure with its lines, each
// name with its T-Code name, kind, bounds and owner (parameters first, inputs before
// outputs, then the other names in order of first use).
#include <gtest/gtest.h>

#include "console/line_map.h"
#include "tests/compiler/compile_helper.h"

namespace tola::test {
namespace {

std::string row(const MapSymbol& s) {
  static const char* const roles[] = {"", "in", "out", "local"};
  static const char* const kinds[] = {"number", "string", "array", "function"};
  return s.owner + "|" + roles[static_cast<int>(s.role)] + "|" + s.name + "|" + s.tcode + "|" +
         kinds[static_cast<int>(s.kind)] + "|" + s.bounds;
}

TEST(ProgramMap, NamesByOwnerKindAndBoundsAcrossAnInclude) {
  const Compiled c = compile_text(
      "PROGRAM P\r\nDIM T[10],V[10],M$[3,4]\r\n"
      "FUNCTION MEDIA(A,B)\r\nMEDIA=(A+B)/2\r\nEND FUNCTION\r\n"
      "PROCEDURE SOMMA(V[]->S)\r\nFORWARD\r\n"
      "PROCEDURE STAMPA(X$)\r\nPRINT(X$;K)\r\nEND PROCEDURE\r\n"
      "!$I=\"INC.T\"\r\n"
      "BEGIN\r\nSOMMA(T[]->TOT) N$=\"TOT\"\r\nSTAMPA(N$)\r\nX=MEDIA(TOT,1)\r\nIF X>TRUE THEN PRINT(M$[1,2]) END IF\r\n"
      "END PROGRAM\r\n",
      {.files = {{"INC.T", "PROCEDURE SOMMA(V[]->S)\r\nS=0\r\nFOR I=0 TO 10\r\nS=S+V[I]\r\nEND FOR\r\n"
                           "END PROCEDURE\r\n"}}});
  ASSERT_EQ(c.errors, 0) << c.listing;
  const auto map = read_program_map((c.dir / c.result.map_path).string(), c.tcode);
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->has_symbols);
  std::vector<std::string> rows;
  for (const MapSymbol& s : map->symbols) rows.push_back(row(s));
  const std::vector<std::string> expected = {
      "SOMMA|in|V|V|array|10", "SOMMA|out|S|S|number|", "STAMPA|in|X$|X$|string|",
      "||T|T|array|10", "||V|V|array|10", "||M$|M$|array|3 4",     "||MEDIA|FNMEDIA|function|",
      "MEDIA|in|A|A|number|",  "MEDIA|in|B|B|number|",  "STAMPA|local|K|K|number|",
      "SOMMA|local|I|I|number|", "||TOT|TOT|number|",   "||N$|N$|string|",
      "||X|X|number|",
  };
  EXPECT_EQ(rows, expected);
  // each procedure from its heading to its END PROCEDURE, the one defined in the include
  // where its body is (the lines of the map say which file that is)
  ASSERT_EQ(map->procedures.size(), 2u);
  for (const MapProcedure& p : map->procedures) {
    ASSERT_TRUE(map->lines.count(p.first) && map->lines.count(p.last)) << p.name;
    EXPECT_EQ(map->lines.at(p.first).file, p.name == "SOMMA" ? "INC.T" : "PROVA.T") << p.name;
    const std::string tcode = c.tcode;
    const std::string last_line = "\n" + std::to_string(p.last) + "RETURN\r\n";
    EXPECT_NE(tcode.find(last_line), std::string::npos) << p.name;
  }
}

// A map written before the names were kept (version 1) still gives its lines.
TEST(ProgramMap, AMapOfLinesOnlyStillReads) {
  const std::string program = "0CLEAR\r\n1X=1\r\n";
  const std::filesystem::path dir = fresh_directory();
  const std::string path = (dir / "OLD.MAP").string();
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(content_hash(program)));
  write_text_file(path, std::string("TOLA-MAPPA-RIGHE 1 ") + hash + "\n1\t3\tOLD.T\n");
  const auto map = read_program_map(path, program);
  ASSERT_TRUE(map);
  EXPECT_FALSE(map->has_symbols);
  EXPECT_EQ(map->lines.at(1).line, 3);
  EXPECT_TRUE(may_write_line_map(path));  // and a new compilation may replace it
}

}  // namespace
}  // namespace tola::test
