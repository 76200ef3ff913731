// Reading sequential files with INPUT #, LINE INPUT # and INPUT$: a line ending CR LF
// is read where it lies in the chunk, any other is decoded into the channel's buffer.
// Every line end reads the same, so one file written with CR LF, LF and CR must give
// one result whichever way each line went.
#include <random>

#include "harness.h"

namespace {

using tcode_test::InTempDir;
using tcode_test::output_of;

class FileReading : public InTempDir {};

// Lines of items as a program's data holds them: words, numbers, commas, blanks,
// quoted strings (some over a line end), tabs and accented letters (which go the decoded
// way even with CR LF), empty lines, now and then a line longer than a chunk.
std::vector<std::string> random_lines(std::mt19937& rng) {
  static const char* const pieces[] = {"ROSSI", "12", "-3.5", ",", ", ", " ", "\t", "\"A, B\"", "\"aperta",
                                       "chiusa\"", "1E3", "perch\xC3\xA9", "\x8A", "x", "", "  7  ", ",,"};
  std::vector<std::string> lines;
  const int count = 5 + static_cast<int>(rng() % 40);
  for (int i = 0; i < count; ++i) {
    std::string line;
    if (rng() % 60 == 0) {
      line.assign(70000 + rng() % 3000, 'L');  // more than a chunk: comes in pieces
      line[line.size() / 2] = ',';
    } else {
      for (int k = static_cast<int>(rng() % 8); k > 0; --k) line += pieces[rng() % std::size(pieces)];
    }
    lines.push_back(line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::string_view end, bool last_end) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    s += lines[i];
    if (i + 1 < lines.size() || last_end) s += end;
  }
  return s;
}

// Every way of reading, in an order that depends on the seed, each result shown with
// its length (an item of a long line is cut by the length of the longest string).
std::string reader_program(unsigned seed) {
  std::mt19937 rng(seed);
  std::string p = "10 ON ERROR GOTO 900:OPEN \"I\",1,\"dati.txt\"\n20 WHILE NOT EOF(1)\n";
  int line = 30;
  for (int i = 0; i < 6; ++i, line += 10) {
    switch (rng() % 5) {
      case 0: p += std::to_string(line) + " INPUT #1,A$:PRINT \"S\";LEN(A$);\"[\";LEFT$(A$,40);\"]\"\n"; break;
      case 1: p += std::to_string(line) + " INPUT #1,A$,B$:PRINT \"SS[\";LEFT$(A$,40);\"|\";LEFT$(B$,40);\"]\"\n"; break;
      case 2: p += std::to_string(line) + " INPUT #1,X:PRINT \"N\";X\n"; break;
      case 3: p += std::to_string(line) + " LINE INPUT #1,A$:PRINT \"L\";LEN(A$);\"[\";RIGHT$(A$,40);\"]\"\n"; break;
      case 4: p += std::to_string(line) + " A$=INPUT$(3,#1):PRINT \"C\";ASC(A$);ASC(MID$(A$,3))\n"; break;
    }
    p += std::to_string(line + 5) + " IF EOF(1) THEN 800\n";
  }
  p += std::to_string(line) + " WEND\n800 PRINT \"FINE\":END\n900 PRINT \"ERR\";ERR;ERL:RESUME 800\n";
  return p;
}

TEST_F(FileReading, EveryLineEndReadsTheSameWhicheverWayTheLineGoes) {
  int compared = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const std::vector<std::string> lines = random_lines(rng);
    const bool last_end = seed % 3 != 0;
    const std::string program = reader_program(seed);
    write_file("dati.txt", joined(lines, "\r\n", last_end));
    const std::string crlf = output_of(program);
    ASSERT_NE(crlf.find("FINE"), std::string::npos) << crlf;
    for (std::string_view end : {"\n", "\r"}) {
      write_file("dati.txt", joined(lines, end, last_end));
      ASSERT_EQ(output_of(program), crlf) << "seed " << seed << ", line end " << (end == "\n" ? "LF" : "CR")
                                          << "\n" << program;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 120);
}

TEST_F(FileReading, ItemsAndLinesFromTheLineAsItStands) {
  struct Case {
    const char* name;
    const char* file;
    const char* program;
    const char* out;
  } cases[] = {
      // the comma and the trailing blanks of a string item, the line end after the last
      {"items", "ROSSI  ,MARIO ,42\r\nSECONDA\r\n",
       "10 OPEN \"I\",1,\"f\":INPUT #1,A$,B$,N:LINE INPUT #1,C$:PRINT A$;\"|\";B$;\"|\";N;C$", "ROSSI|MARIO| 42 SECONDA\n"},
      // a quoted item keeps its commas; one that goes on over a line end keeps the CR LF
      {"quoted", "\"A, B\" , \"C\r\nD\",E\r\n",
       "10 OPEN \"I\",1,\"f\":INPUT #1,A$,B$,C$:PRINT A$;\"|\";LEN(B$);ASC(MID$(B$,2));\"|\";C$", "A, B| 4  13 |E\n"},
      // an empty line is an empty LINE INPUT, a line of blanks no INPUT item
      {"empty lines", "\r\n   \r\nX\r\n", "10 OPEN \"I\",1,\"f\":LINE INPUT #1,A$:INPUT #1,B$:PRINT LEN(A$);B$", " 0 X\n"},
      // a CR read alone by INPUT$: LINE INPUT gives the LF and the next line
      {"half a line end", "AB\r\nCD\r\n",
       "10 OPEN \"I\",1,\"f\":A$=INPUT$(3,#1):LINE INPUT #1,B$:PRINT LEN(B$);ASC(B$);MID$(B$,2)", " 3  10 CD\n"},
      // the last line without a line end, and the DOS end mark after it
      {"last line", "UNO\r\nDUE\x1a", "10 OPEN \"I\",1,\"f\":LINE INPUT #1,A$:LINE INPUT #1,B$:PRINT B$;LEN(B$);EOF(1)",
       "DUE 3 -1 \n"},
      // the subscript of the element read into reads the file past the line: the item
      // stays what it was
      {"subscript reads on, CR LF", "CIAO\r\n7\r\n",
       "10 DIM A$(9):OPEN \"I\",1,\"f\":INPUT #1,A$(VAL(INPUT$(1,#1))):PRINT A$(7)", "CIAO\n"},
      {"subscript reads on, LF", "CIAO\n7\n", "10 DIM A$(9):OPEN \"I\",1,\"f\":INPUT #1,A$(VAL(INPUT$(1,#1))):PRINT A$(7)",
       "CIAO\n"},
      {"line into an element, LF", "CIAO\n7\n",
       "10 DIM A$(9):OPEN \"I\",1,\"f\":LINE INPUT #1,A$(VAL(INPUT$(1,#1))):PRINT A$(7)", "CIAO\n"},
  };
  for (const Case& c : cases) {
    write_file("f", c.file);
    EXPECT_EQ(output_of(c.program), c.out) << c.name;
  }
}

TEST_F(FileReading, TheValueReadStaysWhenTheNextLineIsRead) {
  // A$ is kept from line to line while the chunk and the decoded line change under it
  std::string file;
  for (int i = 0; i < 3000; ++i) file += (i % 2 ? "riga\tcon tab " : "RIGA ") + std::to_string(i) + "\r\n";
  write_file("f", file);
  EXPECT_EQ(output_of("10 OPEN \"I\",1,\"f\":LINE INPUT #1,A$:P$=A$:N=1\n"
                      "20 WHILE NOT EOF(1):LINE INPUT #1,B$:N=N+1:WEND\n"
                      "30 PRINT A$;\"|\";P$;\"|\";B$;N"),
            "RIGA 0|RIGA 0|riga\tcon tab 2999 3000 \n");
}

}  // namespace
