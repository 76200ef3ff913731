// Nothing of the user's lost, cut or hidden, on the real binaries: a table of cases on
// the command line (tola and tcode run directly, their status and both streams read),
// and the same cases through the menus in a real terminal (tmux). Each case names the
// fault it guards against: a temp.tmp of the user's deleted, an output the compiler
// deletes itself, a listing over another source, a device name cut at 20 characters,
// an invisible colour pair saved, a crash that exits 0, a read-only directory, a class
// folder of sources, failures given as bare numbers, errors shown twice.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs a program (no shell) in cwd with extra NAME=VALUE environment entries; its exit
// status and both streams.
Ran run_program(const std::vector<std::string>& argv, const fs::path& cwd, const std::vector<std::string>& env = {}) {
  const fs::path captures = testing_support::fresh_directory();
  const fs::path out = captures / "out", err = captures / "err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
    if (!std::freopen("/dev/null", "r", stdin)) ::_exit(127);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(out), read_file(err)};
}

const std::string good = "PROGRAM PROVA\r\nBEGIN\r\n  PRINT(\"CIAO\")\r\nEND PROGRAM\r\n";
const std::string divides_by_zero = "PROGRAM PROVA\r\nBEGIN\r\n  X=0\r\n  PRINT(1/X)\r\nEND PROGRAM\r\n";
const std::string handles_and_goes_on =
    "PROGRAM PROVA\r\nEXCEPTION\r\n  PRINT(\"PRESO\";ERR)\r\nEND EXCEPTION\r\nBEGIN\r\n  X=0\r\n  PRINT(1/X)\r\n"
    "  PRINT(\"AVANTI\")\r\nEND PROGRAM\r\n";
const std::string broken = "PROGRAM B\r\nBEGIN\r\n  X=(1\r\nEND PROGRAM\r\n";

class UserWorkKept : public TolaScreenTest {
 protected:
  void SetUp() override {
    TolaScreenTest::SetUp();
    if (IsSkipped()) return;
    scratch = testing_support::fresh_directory();
  }
  Ran tola(std::vector<std::string> args) {
    args.insert(args.begin(), tola_binary().string());
    return run_program(args, dir, {"TMPDIR=" + scratch.string()});
  }
  Ran tcode(std::vector<std::string> args) {
    args.insert(args.begin(), tcode_binary().string());
    return run_program(args, dir);
  }
  bool scratch_is_empty() const { return fs::is_empty(scratch); }

  fs::path scratch;  // the temporary directory the compiler is given
};

// The command line, case by case: what is set up, the command, its status, a text its
// standard error must hold, and what must hold afterwards.
TEST_F(UserWorkKept, OnTheCommandLine) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<Ran()> command;
    int status;
    std::string err;  // a piece of standard error ("" : it stays empty)
    std::function<void(const Ran&)> check;
  };
  const std::string big_program = [] {
    std::string s = "PROGRAM G\r\nBEGIN\r\n";
    for (int i = 0; i < 2500; ++i) s += "  X=1\r\n";
    return s + "END PROGRAM\r\n";
  }();
  const Case cases[] = {
      {"1 a temp.tmp of the user's stays, and nothing is left behind",
       [&] { write("temp.tmp", "appunti"); write("PROVA.T", good); },
       [&] { return tola({"compile", "PROVA.T"}); }, 0, "",
       [&](const Ran&) {
         EXPECT_EQ(read_file(dir / "temp.tmp"), "appunti");
         EXPECT_TRUE(fs::exists(dir / "PROVA.BAS"));
         EXPECT_TRUE(scratch_is_empty());
       }},
      {"2 -o temp.tmp is an output like any other",
       [&] { write("PROVA.T", good); }, [&] { return tola({"compile", "PROVA.T", "-o", "temp.tmp"}); }, 0, "",
       [&](const Ran& r) {
         EXPECT_EQ(read_file(dir / "temp.tmp").rfind("0CLEAR ,,2048", 0), 0u);
         EXPECT_NE(r.out.find("Nessun errore"), std::string::npos) << r.out;
       }},
      {"2 an output the compiler needs is refused: its tables",
       [&] { write("PROVA.T", good); }, [&] { return tola({"compile", "PROVA.T", "-o", "key.dat"}); }, 2,
       "tola: Uscita rifiutata: key.dat \xC3\xA8 il file",
       [&](const Ran&) {
         EXPECT_EQ(read_file(dir / "key.dat"), read_file(fs::path(TOLA_DATA_DIR_FOR_TESTS) / "key.dat"));
       }},
      {"2 an output the compiler needs is refused: the line map",
       [&] { write("PROVA.T", good); }, [&] { return tola({"compile", "PROVA.T", "-o", "PROVA.MAP"}); }, 2,
       "Uscita rifiutata: PROVA.MAP", [&](const Ran&) { EXPECT_FALSE(fs::exists(dir / "PROVA.MAP")); }},
      {"3 an output over another source is refused",
       [&] { write("PROVA.T", good); write("VITTIMA.T", broken); write("DOC.RIR", "x"); },
       [&] { return tola({"compile", "PROVA.T", "-o", "vittima.t"}); }, 2, "Uscita rifiutata: vittima.t",
       [&](const Ran&) {
         EXPECT_EQ(read_file(dir / "VITTIMA.T"), broken);
         EXPECT_EQ(tola({"compile", "PROVA.T", "-o", "DOC.RIR"}).status, 2);
         EXPECT_EQ(read_file(dir / "DOC.RIR"), "x");
         EXPECT_EQ(tola({"compile", "PROVA.T", "-o", "ALTRO.BAS"}).status, 0);  // a program is an output
       }},
      {"3 a listing over another source is refused",
       [&] { write("PROVA.T", good); write("VITTIMA.T", broken); },
       [&] { return tola({"compile", "PROVA.T", "-l", "VITTIMA.T"}); }, 2, "Uscita rifiutata: VITTIMA.T",
       [&](const Ran&) {
         EXPECT_EQ(read_file(dir / "VITTIMA.T"), broken);
         EXPECT_FALSE(fs::exists(dir / "PROVA.BAS"));
       }},
      {"3 -l writes the listing into its file, the summary on stdout",
       [&] { write("B.T", broken); }, [&] { return tola({"compile", "B.T", "-l", "B.LST"}); }, 1,
       "B.T:3: errore 10: Parentesi non bilanciate\n",
       [&](const Ran& r) {
         EXPECT_EQ(read_file(dir / "B.LST").rfind(" 3 X=(1\r\n", 0), 0u);
         EXPECT_EQ(r.out, "Totale degli errori 1: il programma non \xC3\xA8 stato tradotto.\n");
       }},
      {"6 a run-time error in a compiled program: status 1, the source line on stderr",
       [&] { write("PROVA.T", divides_by_zero); ASSERT_EQ(tola({"compile", "PROVA.T"}).status, 0); },
       [&] { return tcode({"PROVA.BAS"}); }, 1, "PROVA.T:4: errore di esecuzione 11: Divisione per zero\n",
       [&](const Ran& r) {
         EXPECT_EQ(r.out, "\n[ Runtime error # 11]\n");
         EXPECT_EQ(read_file(dir / "PROVA.T"), divides_by_zero);  // the .BAS and the source as they were
         EXPECT_EQ(read_file(dir / "PROVA.BAS").find(".MAP"), std::string::npos);
       }},
      {"6 without its map the T-Code line is named",
       [&] {
         write("PROVA.T", divides_by_zero);
         ASSERT_EQ(tola({"compile", "PROVA.T"}).status, 0);
         fs::remove(dir / "PROVA.MAP");
       },
       [&] { return tcode({"PROVA.BAS"}); }, 1, "PROVA.BAS:4: errore di esecuzione 11: Divisione per zero\n",
       nullptr},
      {"6 a file of the user's under the map's name is kept; the T-Code line is named",
       [&] {
         write("PROVA.T", divides_by_zero);
         write("PROVA.MAP", "appunti\n");
         ASSERT_EQ(tola({"compile", "PROVA.T"}).status, 0);
       },
       [&] { return tcode({"PROVA.BAS"}); }, 1, "PROVA.BAS:4: errore di esecuzione 11: Divisione per zero\n",
       [&](const Ran&) { EXPECT_EQ(read_file(dir / "PROVA.MAP"), "appunti\n"); }},
      {"6 a program that handles its error and goes on ends with 0",
       [&] { write("PROVA.T", handles_and_goes_on); ASSERT_EQ(tola({"compile", "PROVA.T"}).status, 0); },
       [&] { return tcode({"PROVA.BAS"}); }, 0, "",
       [&](const Ran& r) { EXPECT_NE(r.out.find("AVANTI"), std::string::npos) << r.out; }},
      {"7 a read-only directory compiles when the output goes elsewhere",
       [&] {
         fs::create_directories(dir / "sola" );
         fs::create_directories(dir / "fuori");
         write("sola/PROVA.T", good);
         fs::permissions(dir / "sola", fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] {
         Ran r = run_program({tola_binary().string(), "compile", "PROVA.T", "-o", "../fuori/PROVA.BAS"}, dir / "sola",
                             {"TMPDIR=" + scratch.string()});
         fs::permissions(dir / "sola", fs::perms::owner_all);
         return r;
       },
       0, "", [&](const Ran&) { EXPECT_TRUE(fs::exists(dir / "fuori" / "PROVA.BAS")); }},
      {"9 the missing folder is named", [&] { write("PROVA.T", good); },
       [&] { return tola({"compile", "PROVA.T", "-o", "/nonexistent-tola/X.BAS"}); }, 2,
       "Errore di sistema: 76 - lavoro interrotto. (la cartella /nonexistent-tola non esiste)\n", nullptr},
      {"9 a binary file is no text file", [&] { write("BIN.T", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\r\n", 12)); },
       [&] { return tola({"compile", "BIN.T"}); }, 2, "(non \xC3\xA8 un file di testo)\n", nullptr},
      {"9 the 2,499-statement limit is named", [&] { write("G.T", big_program); },
       [&] { return tola({"compile", "G.T"}); }, 2, "Errore di sistema: 9 - lavoro interrotto. (il programma ha pi",
       [&](const Ran& r) { EXPECT_NE(r.err.find("2.499 istruzioni"), std::string::npos) << r.err; }},
      {"9 a folder named as a source", [&] { fs::create_directory(dir / "CARTELLA.T"); },
       [&] { return tola({"compile", "CARTELLA.T"}); }, 2, "(\xC3\xA8 una cartella)\n", nullptr},
      {"9 tcode given a folder", nullptr, [&] { return tcode({"."}); }, 2, "tcode: .: \xC3\xA8 una cartella", nullptr},
      {"10 piped: the listing on stdout as scripts read it, one line per error on stderr",
       [&] { write("B.T", broken); }, [&] { return tola({"compile", "B.T"}); }, 1,
       "B.T:3: errore 10: Parentesi non bilanciate\nB.T: Compilazione terminata con errori",
       [&](const Ran& r) {
         EXPECT_EQ(r.out.rfind(" 3 X=(1\n", 0), 0u) << r.out;
         EXPECT_EQ(r.err.find(" 3 X=(1"), std::string::npos) << r.err;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name).starts_with("7") && ::geteuid() == 0) continue;  // root writes anywhere
    fs::remove_all(dir);
    dir = data_workspace("work");
    if (c.setup) c.setup();
    const Ran r = c.command();
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err.empty()) EXPECT_EQ(r.err, "");
    else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.check) c.check(r);
    EXPECT_TRUE(scratch_is_empty());
  }
}

// On a terminal tola compile tells each error once, on one line, and the summary; the
// listing only with --listing.
TEST_F(UserWorkKept, OnATerminalEachErrorOnce) {
  write("B.T", broken);
  {
    TmuxSession tmux(dir, tola_binary().string(), {"", {}, {"compile", "B.T"}});
    ASSERT_EQ(tmux.exit_status(), 1);
    const std::string s = tmux.screen(true);  // with what scrolled off (the pane's first line)
    EXPECT_NE(s.find("B.T:3: errore 10: Parentesi non bilanciate\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Totale degli errori 1"), std::string::npos) << s;
    EXPECT_EQ(s.find(" 3 X=(1"), std::string::npos) << s;
  }
  {
    TmuxSession tmux(dir, tola_binary().string(), {"", {}, {"compile", "--listing", "B.T"}});
    ASSERT_EQ(tmux.exit_status(), 1);
    const std::string s = tmux.screen(true);  // with what scrolled off (the pane's first line)
    EXPECT_NE(s.find(" 3 X=(1\n"), std::string::npos) << s;
    EXPECT_NE(s.find("B.T:3: errore 10: Parentesi non bilanciate\n"), std::string::npos) << s;
  }
}

class UserWorkInTheMenus : public TolaScreenTest {
 protected:
  // Comandi, the entry `downs` below Compil, the source `rights` steps from the first
  // name (negative: to the left), then the device prompt.
  static void choose(TmuxSession& tmux, int downs, const std::string& source, int rights) {
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right"});
    for (int i = 0; i < downs; ++i) tmux.keys({"Down"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({source, "Esc annulla"})) << tmux.screen();
    for (int i = 0; i < rights; ++i) tmux.keys({"Right"});
    for (int i = 0; i > rights; --i) tmux.keys({"Left"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
  }
  static void device(TmuxSession& tmux, const std::string& text) {
    tmux.text(text);
    tmux.keys({"Enter"});
  }
};

// 3: a device naming another source is refused; an existing file is replaced only after
// S in the device box. 4: a long name and a path are written whole.
TEST_F(UserWorkInTheMenus, TheDeviceKeepsOtherFilesAndTakesLongNames) {
  write("MOLTI.T", broken);
  write("VITTIMA.T", good);
  write("VECCHIO.LST", "da tenere");
  fs::create_directories(dir / "sotto" / "cartella");
  TmuxSession tmux(dir, tola_binary().string());

  choose(tmux, 0, "MOLTI.T", 0);
  device(tmux, "VITTIMA.T");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Uscita rifiutata: VITTIMA.T \xC3\xA8 il file VITTIMA.T"})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "VITTIMA.T"), good);
  tmux.keys({"x"});

  choose(tmux, 0, "MOLTI.T", 0);
  device(tmux, "VECCHIO.LST");
  ASSERT_TRUE(tmux.wait_for({"Il file esiste: sostituirlo? (S/N)"})) << tmux.screen();
  tmux.keys({"n"});  // back to the name
  ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:] : VECCHIO.LST"})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "VECCHIO.LST"), "da tenere");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"Il file esiste: sostituirlo? (S/N)"})) << tmux.screen();
  tmux.keys({"S"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Totale degli errori 1"})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "VECCHIO.LST").rfind(" 3 X=(1\r\n", 0), 0u);
  tmux.keys({"x"});

  for (const std::string name : {"ABCDEFGHIJKLMNOPQRSTUVWXY.TXT", "sotto/cartella/elenco_della_compilazione.txt"}) {
    SCOPED_TRACE(name);
    choose(tmux, 0, "MOLTI.T", 0);
    device(tmux, name);
    ASSERT_TRUE(tmux.wait_for_key_wait({"Totale degli errori 1"})) << tmux.screen();
    EXPECT_EQ(read_file(dir / name).rfind(" 3 X=(1\r\n", 0), 0u);
    tmux.keys({"x"});
  }
  EXPECT_FALSE(fs::exists(dir / "ABCDEFGHIJKLMNOPQRST"));
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();

  // The parameter line takes a path longer than its 64 cells: Files, Type.
  const std::string long_path = "sotto/cartella/un_nome_di_file_lungo_che_non_sta_nella_riga_dei_parametri.txt";
  write(long_path, "RIGA INTERA\r\n");
  tmux.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.text(long_path);
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"RIGA INTERA"})) << tmux.screen();
}

// 5: Enter and S before any choice would save black on black: refused, tola.ini kept.
// A tola.ini that holds such a pair is ignored at start with a notice.
TEST_F(UserWorkInTheMenus, InvisibleColoursAreNeverSavedNorTaken) {
  const std::string ini = read_file(dir / "tola.ini");
  {
    TmuxSession tmux(dir, tola_binary().string());
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Left", "Down", "Enter"});  // Utilità, Colors
    ASSERT_TRUE(tmux.wait_for({"COMBINAZIONI DI COLORI"})) << tmux.screen();
    tmux.keys({"Enter", "S"});
    ASSERT_TRUE(tmux.wait_for({"Non salvo: il testo dei menu sarebbe invisibile"})) << tmux.screen();
    tmux.keys({"x", "Escape"});
    ASSERT_TRUE(tmux.wait_for_menus(" Colors ")) << tmux.screen();
    EXPECT_EQ(read_file(dir / "tola.ini"), ini);
  }
  write("tola.ini", " 0             0 \r\n");
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_key_wait({"I colori di tola.ini renderebbero il testo invisibile"})) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
}

// 8: a class folder of 1,000 sources: Compil, Format and Reference open their chooser,
// and Left from the first name reaches the last one, which compiles.
TEST_F(UserWorkInTheMenus, AThousandSources) {
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%03d.T", i);
    write(name, good);
  }
  TmuxSession tmux(dir, tola_binary().string());
  for (int downs : {1, 2}) {  // Format, Reference: the chooser, then Esc
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Right"});
    for (int i = 0; i < downs; ++i) tmux.keys({"Down"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"P000.T", "altri nomi"})) << tmux.screen();
    tmux.keys({"Escape"});
  }
  choose(tmux, 0, "P000.T", -1);
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Nessun errore"})) << tmux.screen();
  EXPECT_TRUE(fs::exists(dir / "P999.BAS"));
}

// 9: the menus say what happened on the row below the message.
TEST_F(UserWorkInTheMenus, FailuresSayWhatHappened) {
  write("PROVA.T", good);
  TmuxSession tmux(dir, tola_binary().string(), {"", {"PATH=/nonexistent-tola-bin", "VISUAL=", "EDITOR="}, {}});
  choose(tmux, 0, "PROVA.T", 0);
  device(tmux, "MANCA/ELENCO.LST");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Errore di sistema: 76 - lavoro interrotto.", "la cartella MANCA non esiste"}))
      << tmux.screen();
  EXPECT_FALSE(fs::exists(dir / "PROVA.BAS"));
  tmux.keys({"x"});

  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Down", "Down", "Down", "Enter"});  // Files, Print
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.text("PROVA.T");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Errore durante l'esecuzione del comando.",
                                      "nessun programma di stampa (lp) installato"}))
      << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Print ")) << tmux.screen();

  tmux.keys({"Right", "Up", "Up", "Enter"});  // Comandi, Edit
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.text("PROVA.T");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Impossibile avviare l'editor di testo.",
                                      "nessun editor: installa nano o imposta EDITOR"}))
      << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Edit ")) << tmux.screen();
}

}  // namespace
}  // namespace tola::e2e
