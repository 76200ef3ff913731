// tola grade: the limits file, the comparison, the reports' escaping, an unusable
// exercise, and a whole class graded by the real binaries (tola and tcode) in a private
// temporary directory that must be empty afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/grade.h"
#include "tests/app/command_line_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/workspace.h"

namespace tola::grade {
namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Workspace;
using testing_support::run_tola_command;

TEST(GradeLimits, TheLimitsFile) {
  struct Row {
    const char* text;
    bool ok;
    Limits want;             // when ok
    const char* complaint;  // when not
  } rows[] = {
      {"", true, {}, ""},
      {"# limiti della prova\nmemoria 16\ntempo = 2\r\nUSCITA 8\n\nfile 1\n", true, {16, 2, 8, 1}, ""},
      {"file 0\n", false, {}, "file vuole un numero intero da 1 a 4194304"},
      {"\xEF\xBB\xBFtempo 3\n", true, {64, 3, 1024, 1024}, ""},
      {"tempo\n", false, {}, "riga 1: tempo vuole un numero intero da 1 a 3600"},
      {"memoria 0\n", false, {}, "memoria vuole un numero intero da 1 a 4096"},
      {"tempo 1.5\n", false, {}, "non \"1.5\""},
      {"tempo 2\ntempo 3\n", false, {}, "riga 2: tempo scritto due volte"},
      {"\nvelocita 3\n", false, {}, "riga 2: limite sconosciuto \"velocita\""},
      {"uscita 99999999999\n", false, {}, "uscita vuole"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::string problem;
    const auto limits = parse_limits(r.text, problem);
    ASSERT_EQ(limits.has_value(), r.ok) << problem;
    if (r.ok) {
      EXPECT_EQ(limits->memory_mb, r.want.memory_mb);
      EXPECT_EQ(limits->time_s, r.want.time_s);
      EXPECT_EQ(limits->output_kb, r.want.output_kb);
      EXPECT_EQ(limits->file_kb, r.want.file_kb);
    } else {
      EXPECT_NE(problem.find(r.complaint), std::string::npos) << problem;
    }
  }
}

TEST(GradeComparison, ExactOrWithoutTrailingBlanks) {
  struct Row {
    const char* expected;
    const char* actual;
    bool exact_same, loose_same;
    const char* exact_reason;
  } rows[] = {
      {"A\nB\n", "A\nB\n", true, true, ""},
      {"A\r\nB\r\n", "A\nB\n", true, true, ""},  // a teacher's file from Windows
      {"\xEF\xBB\xBF" "A\n", "A\n", true, true, ""},
      {"CITT\xC3\x80\n", "CITT\xC3\x80\n", true, true, ""},
      {"perch\x82\n", "perch\xC3\xA9\n", true, true, ""},  // PC bytes against UTF-8: one letter
      {"A\nB\n", "A\nC\n", false, false, "riga 2: attesa \"B\", scritta \"C\""},
      {"A \n", "A\n", false, true, "riga 1"},
      {"A\n", "A\n\n\n", false, true, "uscita più lunga: in più la riga 2"},
      {"A\nB\n", "A\n", false, false, "uscita più corta: manca la riga 2 \"B\""},
      {"A\n", "A", false, true, "manca l'a capo dopo l'ultima riga"},
      {"A", "A\n", false, true, "un a capo in più"},
      {"A\n", "", false, false, "nessuna uscita"},
      {"", "", true, true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.expected) + " | " + r.actual);
    const Difference exact = compare_output(r.expected, r.actual, false);
    EXPECT_EQ(exact.same, r.exact_same);
    EXPECT_NE(exact.reason.find(r.exact_reason), std::string::npos) << exact.reason;
    EXPECT_EQ(compare_output(r.expected, r.actual, true).same, r.loose_same);
  }
}

TEST(GradeComparison, NaturalOrderOfCases) {
  std::vector<std::string> names = {"10", "2", "b", "caso10", "caso9", "1", "a", "Bianchi"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return natural_less(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "10", "a", "b", "Bianchi", "caso9", "caso10"}));
  EXPECT_FALSE(natural_less("007", "7") && natural_less("7", "007"));  // a total order
}

// Names come from folder names: every report escapes them, and none of them is
// anything but text where it lands.
TEST(GradeReports, OutsideNamesAreEscapedInEveryFormat) {
  SubmissionResult r;
  r.name = "=HYPERLINK(\"x\")<&>\x1b[31m\xE8";  // a formula, markup, an escape sequence, a PC byte
  r.compiled = true;
  r.points = 1.5;
  r.max_points = 3;
  r.cases = {{"1", Result::pass, 1.5, 1.5, ""}, {"2", Result::fail, 0, 1.5, "riga 1: attesa \"a\\b\""}};
  const std::vector<SubmissionResult> results = {r};

  const std::string json = json_text("es", results);
  EXPECT_NE(json.find("\"name\": \"=HYPERLINK(\\\"x\\\")\\u003c&>?[31m\xCE\xA6\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"reason\": \"riga 1: attesa \\\"a\\\\b\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"points\": 1.5, \"max_points\": 3"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"name\": \"2\", \"result\": \"fail\", \"points\": 0"), std::string::npos) << json;

  const std::string xml = junit_text("es", results);
  EXPECT_NE(xml.find("<testsuite name=\"=HYPERLINK(&quot;x&quot;)&lt;&amp;&gt;?[31m\xCE\xA6\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<failure type=\"fail\" message=\"uscita diversa: riga 1: attesa &quot;a\\b&quot;\"/>"),
            std::string::npos) << xml;
  EXPECT_EQ(xml.find('\x1b'), std::string::npos);

  const std::string csv = csv_text(results);
  EXPECT_NE(csv.find("\r\n\"'=HYPERLINK(\"\"x\"\")<&>?[31m\xCE\xA6\",si,1,2,1.5,3,pass,fail\r\n"), std::string::npos) << csv;

  const std::string table = table_text(results);
  EXPECT_EQ(table.find('\x1b'), std::string::npos);
  EXPECT_NE(table.find("    2: uscita diversa: riga 1"), std::string::npos) << table;
}

TEST(GradeCommand, UnusableExerciseOrCommandLineIsStatusTwo) {
  Workspace ws;
  fs::create_directories("vuoto");
  fs::create_directories("solo_in");
  Workspace::write("solo_in/1.in", "3\n");
  fs::create_directories("punti");
  Workspace::write("punti/1.out", "x\n");
  Workspace::write("punti/1.pts", "-2\n");
  fs::create_directories("limiti");
  Workspace::write("limiti/1.out", "x\n");
  Workspace::write("limiti/limiti", "tempo mille\n");
  Workspace::write("P.T", "PROGRAM P\r\nBEGIN\r\nEND PROGRAM\r\n");
  struct Row {
    std::vector<std::string> args;
    const char* said;
  } rows[] = {
      {{"manca", "P.T"}, "la cartella dell'esercizio non esiste: manca"},
      {{"P.T", "P.T"}, "l'esercizio non è una cartella"},
      {{"vuoto", "P.T"}, "l'esercizio non ha casi"},
      {{"solo_in", "P.T"}, "il caso 1 non ha l'uscita attesa"},
      {{"punti", "P.T"}, "i punti sono un numero da 0 a 1000000, non \"-2\""},
      {{"limiti", "P.T"}, "limiti/limiti: riga 1: tempo vuole un numero intero"},
      {{"punti"}, "manca almeno una consegna"},
      {{"--shard", "3/2", "punti", "P.T"}, "--shard vuole K/N"},
      {{"--jobs", "0", "punti", "P.T"}, "--jobs vuole un numero da 1 a 1024"},
      {{"--json"}, "--json vuole un valore"},
      {{"--colori", "punti", "P.T"}, "opzione sconosciuta: --colori"},
  };
  for (const Row& r : rows) {
    std::vector<std::string> args = {"grade"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    SCOPED_TRACE(args[1]);
    const Outcome o = run_tola_command(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(r.said), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// ---- the real binaries ----

const std::string tola_binary = (fs::path(TOLA_BINARY_DIR) / "tola").string();

// The part of the JSON report about one submission.
std::string submission_json(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("{\"name\": \"" + name + "\"");
  if (at == std::string::npos) return {};
  return json.substr(at, json.find('\n', at) - at);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

std::string program(const std::string& body) { return "PROGRAM S\r\nBEGIN\r\n" + body + "END PROGRAM\r\n"; }

const std::string sum_body = "INPUT(A)\r\nINPUT(B)\r\nPRINT(A+B)\r\n";

// What a grade leaves: every entry of the private temporary directory.
std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class GradeClass : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(tola_binary) || !fs::exists(fs::path(TOLA_BINARY_DIR) / "tcode")) GTEST_SKIP() << "not built";
    fs::create_directories("esercizio");
    fs::create_directories("tmp");
    // the expected outputs are what the teacher's solution prints: the prompts of INPUT too
    Workspace::write("esercizio/1.in", "3\n4\n");
    Workspace::write("esercizio/1.out", "? ?  7 \n");
    Workspace::write("esercizio/2.in", "10\n20\n");
    Workspace::write("esercizio/2.out", "? ?  30 \n");
    Workspace::write("esercizio/2.pts", "2\n");
    Workspace::write("esercizio/limiti", "tempo 1\nmemoria 16\nuscita 64\nfile 64\n");
    Workspace::write("SOLUZIONE.T", "PRINT(\"COPIATO\")\r\n");
  }

  void student(const std::string& name, const std::string& source) {
    fs::create_directories("classe/" + name);
    Workspace::write("classe/" + name + "/S.T", source);
  }

  testing_support::ChildSetup setup() const {
    testing_support::ChildSetup s;
    s.env = {"TMPDIR=" + fs::absolute("tmp").string()};
    return s;
  }

  Workspace ws_;
};

TEST_F(GradeClass, EachSubmissionGetsItsResultAndNothingIsLeft) {
  student("giusto", program(sum_body));
  student("sbagliato", program("INPUT(A)\r\nINPUT(B)\r\nPRINT(A*B)\r\n"));
  student("rotto", program("X=(1\r\n"));
  student("infinito", program("WHILE 1=1\r\nEND WHILE\r\n"));
  // 32,767 strings of 32,767 characters: a gigabyte against a budget of 16 MB
  student("bomba", "PROGRAM S\r\nDIM A$[32767]\r\nBEGIN\r\nS$=\"X\"\r\nFOR K=1 TO 14\r\nS$=S$+S$\r\nEND FOR\r\n"
                   "S$=S$+LEFT$(S$,16383)\r\nFOR I=0 TO 32767\r\nA$[I]=S$\r\nEND FOR\r\nEND PROGRAM\r\n");
  student("fiume", program("WHILE 1=1\r\nPRINT(\"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\")\r\nEND WHILE\r\n"));
  // a FIFO in the folder: left out of the copy, so the open fails at once
  student("fifo", program("OPEN(\"I\",1,\"DATI.TXT\")\r\nINPUT(#1,A$)\r\nPRINT(A$)\r\n"));
  ASSERT_EQ(::mkfifo("classe/fifo/DATI.TXT", 0600), 0);
  // a hard link to a file outside: appending reaches only the program's own copy
  Workspace::write("fuori.txt", "intatto\n");
  student("collegato", program("OPEN(\"A\",1,\"DATI.TXT\")\r\nPRINT(#1,\"SCRITTO\")\r\nCLOSE(1)\r\n" + sum_body));
  fs::create_hard_link("fuori.txt", "classe/collegato/DATI.TXT");
  // the expected output, by "..", and by its name in the program's own folder
  student("sbircia", program("OPEN(\"I\",1,\"../../../esercizio/1.out\")\r\nINPUT(#1,A$)\r\nPRINT(A$)\r\n"));
  student("cerca", program("OPEN(\"I\",1,\"1.out\")\r\nINPUT(#1,A$)\r\nPRINT(A$)\r\n"));
  // a T-Code line of IF nested 60,000 deep
  std::string nest = "!$R=\"";
  for (int i = 0; i < 60000; ++i) nest += "IF 1 THEN ";
  student("annidato", program(nest + "PRINT 1\"\r\n"));
  student("copione", program("!$I=\"../../SOLUZIONE.T\"\r\n"));
  // a folder with a library beside the program, included from there
  student("libreria", program("!$I=\"SOMMA.INC\"\r\n"));
  Workspace::write("classe/libreria/SOMMA.INC", sum_body);
  // the next one on the same worker: the library of the one before is not there for it
  student("libreria2", program("!$I=\"SOMMA.INC\"\r\n"));
  // a submission that is a .T file by itself
  Workspace::write("SOLO.T", program(sum_body));

  // one worker: every submission in turn in the same reused folders
  std::vector<std::string> argv = {tola_binary, "grade", "--jobs", "1", "--json", "voti.json", "--junit", "voti.xml",
                                   "--csv", "voti.csv", "esercizio"};
  for (const auto& e : fs::directory_iterator("classe")) argv.push_back(e.path().string());
  argv.push_back("SOLO.T");
  const auto started = std::chrono::steady_clock::now();
  const testing_support::ChildEnd end = testing_support::run_child(argv, setup());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(end.exited) << end.signal;
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_LT(seconds, 60);  // the endless loop is stopped by its limit, never waited for

  const std::string json = Workspace::read("voti.json");
  struct Expect {
    const char* name;
    const char* result;  // of both cases
    const char* points;
  } expected[] = {
      {"giusto", "pass", "3"},       {"sbagliato", "fail", "0"}, {"rotto", "compile", "0"},
      {"infinito", "time", "0"},     {"bomba", "memory", "0"},   {"fiume", "output", "0"},
      {"fifo", "error", "0"},        {"collegato", "pass", "3"}, {"sbircia", "error", "0"},
      {"cerca", "error", "0"},       {"annidato", "error", "0"}, {"copione", "compile", "0"},
      {"libreria", "pass", "3"},     {"libreria2", "compile", "0"}, {"SOLO", "pass", "3"},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const std::string s = submission_json(json, e.name);
    ASSERT_FALSE(s.empty()) << json;
    EXPECT_EQ(count(s, std::string("\"result\": \"") + e.result + "\""), 2) << s;
    EXPECT_NE(s.find(std::string("\"points\": ") + e.points + ", \"max_points\": 3"), std::string::npos) << s;
  }
  EXPECT_NE(submission_json(json, "rotto").find("\"compiled\": false, \"points\": 0, \"max_points\": 3, "
                                                "\"compile_error\": \"S.T:3: errore 10"),
            std::string::npos);
  EXPECT_NE(submission_json(json, "copione").find("fuori dalla cartella del sorgente"), std::string::npos);
  EXPECT_NE(submission_json(json, "sbircia").find("errore di esecuzione 75"), std::string::npos);
  EXPECT_EQ(Workspace::read("fuori.txt"), "intatto\n");
  // the table, the other reports
  const std::string table = Workspace::read("child.out");
  EXPECT_NE(table.find("\ngiusto     2/2      3/3\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\ninfinito   0/2      0/3\n    1: tempo scaduto: oltre 1 s\n"), std::string::npos) << table;
  const std::string xml = Workspace::read("voti.xml");
  EXPECT_NE(xml.find("<testsuites name=\"esercizio\" tests=\"30\" failures=\"22\">"), std::string::npos) << xml;
  const std::string csv = Workspace::read("voti.csv");
  EXPECT_NE(csv.find("\r\ngiusto,si,2,2,3,3,pass,pass\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\ninfinito,si,0,2,0,3,time,time\r\n"), std::string::npos) << csv;
  // nothing of the grade is left in the temporary directory
  EXPECT_EQ(entries_of("tmp"), std::vector<std::string>{});
  // and nothing was written in the students' folders
  EXPECT_EQ(entries_of("classe/giusto"), std::vector<std::string>{"S.T"});
}

TEST_F(GradeClass, ShardsShareTheClassAndSpacesCanBeIgnored) {
  student("a1", program(sum_body));
  student("a2", program("INPUT(A)\r\nINPUT(B)\r\nPRINT(A+B;\"  \")\r\n"));  // blanks after the number
  student("a10", program(sum_body));
  std::vector<std::string> names;
  for (const char* shard : {"1/2", "2/2"}) {
    const testing_support::ChildEnd end = testing_support::run_child(
        {tola_binary, "grade", "--shard", shard, "--ignore-space", "--json", "parte.json", "esercizio", "classe/a10",
         "classe/a2", "classe/a1"},
        setup());
    ASSERT_EQ(end.status, 0) << end.err;
    const std::string json = Workspace::read("parte.json");
    for (const char* n : {"a1", "a2", "a10"})
      if (!submission_json(json, n).empty()) names.push_back(std::string(shard) + " " + n);
    EXPECT_EQ(count(json, "\"result\": \"pass\""), count(json, "\"result\"")) << json;
  }
  // the class in a person's order (a1, a2, a10), every other one to each shard
  EXPECT_EQ(names, (std::vector<std::string>{"1/2 a1", "1/2 a10", "2/2 a2"}));
  // without --ignore-space the blanks count
  const testing_support::ChildEnd exact = testing_support::run_child(
      {tola_binary, "grade", "--json", "tutto.json", "esercizio", "classe/a2"}, setup());
  EXPECT_EQ(count(Workspace::read("tutto.json"), "\"result\": \"fail\""), 2);
  EXPECT_EQ(exact.status, 0);
  // a report never replaces a file of the exercise or of a student
  for (const char* report : {"esercizio/1.out", "classe/a2/S.T"}) {
    const testing_support::ChildEnd refused =
        testing_support::run_child({tola_binary, "grade", "--csv", report, "esercizio", "classe/a2"}, setup());
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("il rapporto sostituirebbe"), std::string::npos) << refused.err;
  }
  EXPECT_EQ(Workspace::read("esercizio/1.out"), "? ?  7 \n");
  EXPECT_EQ(entries_of("tmp"), std::vector<std::string>{});
}

// Several workers, each taking students in turn in its reused folders: every student's
// own files and program, never another's (each adds the number in its DATI.TXT, 0 for
// the even ones; the programs have different names, one of them a data folder).
TEST_F(GradeClass, WorkersNeverMixTheirStudentsFiles) {
  std::vector<std::string> argv = {tola_binary, "grade", "--jobs", "4", "--json", "voti.json", "esercizio"};
  for (int i = 1; i <= 16; ++i) {
    const std::string name = "s" + std::to_string(i), dir = "classe/" + name;
    fs::create_directories(dir + "/dati");
    const std::string data = i % 3 == 0 ? "dati/DATI.TXT" : "DATI.TXT";
    Workspace::write(dir + "/P" + std::to_string(i) + ".T",
                     program("OPEN(\"I\",1,\"" + data + "\")\r\nINPUT(#1,D)\r\nCLOSE(1)\r\n"
                             "INPUT(A)\r\nINPUT(B)\r\nPRINT(A+B+D)\r\n"));
    Workspace::write(dir + "/" + data, std::to_string(i % 2) + "\r\n");
    argv.push_back(dir);
  }
  const testing_support::ChildEnd end = testing_support::run_child(argv, setup());
  ASSERT_EQ(end.status, 0) << end.err;
  const std::string json = Workspace::read("voti.json");
  for (int i = 1; i <= 16; ++i) {
    const std::string s = submission_json(json, "s" + std::to_string(i));
    SCOPED_TRACE(s);
    EXPECT_EQ(count(s, i % 2 ? "\"result\": \"fail\"" : "\"result\": \"pass\""), 2);
  }
  EXPECT_EQ(entries_of("tmp"), std::vector<std::string>{});
}

// SIGTERM while a student's program runs: the grader ends, its program with it, and its
// scratch folder goes; after a SIGKILL the next grade removes it.
TEST_F(GradeClass, StoppedGraderLeavesNoProcessAndNoFile) {
  Workspace::write("esercizio/limiti", "tempo 60\n");
  student("infinito", program("WHILE 1=1\r\nEND WHILE\r\n"));
  const testing_support::ChildSetup s = setup();
  const pid_t pid = testing_support::start_child({tola_binary, "grade", "esercizio", "classe/infinito"}, s);
  // wait until the program runs in the scratch folder: a case's run, confined (the
  // grader's look at tcode's --help runs there too, and ends at once)
  const std::string tmp = fs::absolute("tmp").string();
  auto running_in_tmp = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& p : fs::directory_iterator("/proc", ec)) {
      std::error_code e2;
      const std::string cwd = fs::read_symlink(p.path() / "cwd", e2).string();
      if (e2 || cwd.rfind(tmp + "/", 0) != 0) continue;
      std::ifstream in(p.path() / "cmdline", std::ios::binary);
      const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (cmdline.find(std::string("--confine") + '\0') != std::string::npos) ++n;
    }
    return n;
  };
  for (int i = 0; i < 200 && running_in_tmp() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(running_in_tmp(), 0);
  ::kill(pid, SIGTERM);
  const testing_support::ChildEnd end = testing_support::wait_child(pid, s);
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_NE(end.err.find("correzione interrotta"), std::string::npos) << end.err;
  for (int i = 0; i < 100 && running_in_tmp() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(running_in_tmp(), 0);
  EXPECT_EQ(entries_of("tmp"), std::vector<std::string>{});

  // SIGKILL: the program dies with the grader, and the next grade removes its folder
  const pid_t killed = testing_support::start_child({tola_binary, "grade", "esercizio", "classe/infinito"}, s);
  for (int i = 0; i < 200 && running_in_tmp() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(running_in_tmp(), 0);
  ::kill(killed, SIGKILL);
  EXPECT_EQ(testing_support::wait_child(killed, s).signal, SIGKILL);
  for (int i = 0; i < 100 && running_in_tmp() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(running_in_tmp(), 0);
  EXPECT_EQ(entries_of("tmp").size(), 1u);
  student("giusto", program(sum_body));
  EXPECT_EQ(testing_support::run_child({tola_binary, "grade", "esercizio", "classe/giusto"}, s).status, 0);
  EXPECT_EQ(entries_of("tmp"), std::vector<std::string>{});
}

}  // namespace
}  // namespace tola::grade
