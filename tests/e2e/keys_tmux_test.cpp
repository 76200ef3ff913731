// The keys reach R.I.R. whatever TERM says: under each terminal type the keys are sent
// as raw bytes, in the forms of several terminals (xterm, vt220, the Linux console,
// rxvt), since the terminal that really sends them is often not the one TERM names.
// Ctrl+Q leaves the editor under each, and so does F10.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

// A key in the forms that terminals send it; each terminal type takes another form.
struct KeyForms {
  std::vector<std::string> forms;
  const std::string& for_terminal(std::size_t t) const { return forms[t % forms.size()]; }
};

const KeyForms f4{{"\x1bOS", "\x1b[[D", "\x1b[14~"}};
const KeyForms f5{{"\x1b[15~", "\x1b[[E"}};
const KeyForms f6{{"\x1b[17~"}};
const KeyForms f9{{"\x1b[20~"}};
const KeyForms f10{{"\x1b[21~"}};
const KeyForms shift_f1{{"\x1b[1;2P", "\x1b[23~", "\x1bO2P"}};
const KeyForms page_up{{"\x1b[5~", "\x1b[5$"}};
const KeyForms page_down{{"\x1b[6~", "\x1b[6;2~"}};
const KeyForms insert{{"\x1b[2~", "\x1b[2$"}};
const KeyForms down{{"\x1b[B", "\x1bOB"}};
const KeyForms home{{"\x1b[1~", "\x1bOH", "\x1b[7~", "\x1b[H"}};

const std::vector<std::string> terminals = {"vt100", "vt220", "linux", "xterm", "screen", "tmux-256color"};

class KeysUnderEveryTerm : public TolaScreenTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(KeysUnderEveryTerm, FunctionAndEditingKeysReachTheEditor) {
  const std::size_t t = GetParam();
  const FakeSpooler spooler = fake_spooler();
  {
    std::ofstream doc(dir / "tasti.RIR", std::ios::binary);
    doc << "PROGRAM TASTI\r\nBEGIN\r\n  PRINT(1)\r\n";
    for (int i = 0; i < 36; ++i) doc << "  A=" << i << "\r\n";
    doc << "END PROGRAM\r\n";
  }
  TmuxSession tmux(dir, tola_binary().string(),
                   {terminals[t], {"PATH=" + spooler.bin.string() + ":/usr/bin:/bin"}, {}});
  const auto send = [&](const KeyForms& k) { tmux.text(k.for_terminal(t)); };
  const auto open_editor = [&] {
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Right", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.wait_for({"Nome del file [.RIR]"})) << tmux.screen();
    tmux.text("tasti");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"PROGRAM TASTI", "Riga :  1 "})) << tmux.screen();
  };
  // Each key in every form it has, starting from a different one under each TERM.
  const auto form = [&](const KeyForms& k, std::size_t j) { return k.for_terminal(t + j); };
  const auto gone = [&](const std::string& text) {
    return tmux.wait_until([&](const std::string& s) { return s.find(text) == std::string::npos; });
  };
  open_editor();
  for (std::size_t j = 0; j < 2; ++j) {
    tmux.text(form(page_down, j));
    ASSERT_TRUE(tmux.wait_for({"Riga :  18 "})) << terminals[t] << " " << j << "\n" << tmux.screen();
    tmux.text(form(page_up, j));
    ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << terminals[t] << " " << j << "\n" << tmux.screen();
  }
  send(down);
  send(down);
  ASSERT_TRUE(tmux.wait_for({"Riga :  3 "})) << terminals[t] << "\n" << tmux.screen();
  // The edit line on the number (F4); Ins, then a digit goes in before it.
  const std::vector<std::string> edited = {"  PRINT(21)", "  PRINT(321)", "  PRINT(4321)"};
  for (std::size_t j = 0; j < f4.forms.size(); ++j) {
    tmux.text(form(f4, j));
    ASSERT_TRUE(tmux.wait_for({"Riga :  3 "})) << tmux.screen();
    tmux.text(form(insert, j));
    tmux.text(std::to_string(j + 2));
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({edited[j]})) << terminals[t] << " " << j << "\n" << tmux.screen();
  }
  for (std::size_t j = 0; j < f5.forms.size(); ++j) {
    fs::remove(dir / "tasti.T");
    tmux.text(form(f5, j));
    ASSERT_TRUE(tmux.wait_for_key_wait({"Il sorgente TOLA"})) << terminals[t] << " " << j << "\n" << tmux.screen();
    tmux.text("x");
    ASSERT_TRUE(wait_for_file(dir / "tasti.T")) << terminals[t];
    ASSERT_TRUE(gone("Il sorgente TOLA")) << tmux.screen();
  }
  for (std::size_t j = 0; j < shift_f1.forms.size(); ++j) {
    fs::remove(spooler.printed);
    tmux.text(form(shift_f1, j));
    ASSERT_TRUE(wait_for_file(spooler.printed)) << terminals[t] << " " << j << "\n" << tmux.screen();
  }
  send(f9);
  ASSERT_TRUE(tmux.wait_until([&](const std::string&) {
    return read_file(dir / "tasti.RIR").find("PRINT(4321)") != std::string::npos;
  })) << terminals[t];
  send(f6);
  ASSERT_TRUE(tmux.wait_for({"Abbandonare il documento"})) << terminals[t] << "\n" << tmux.screen();
  tmux.text("n");
  send(home);
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << terminals[t] << "\n" << tmux.screen();
  // Ctrl+Q: the question, N leaves without saving.
  tmux.text("\x11");
  ASSERT_TRUE(tmux.wait_for({"Salvare il documento? (S/N/Esc)"})) << terminals[t] << "\n" << tmux.screen();
  tmux.text("N");
  open_editor();
  send(f10);
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << terminals[t] << "\n" << tmux.screen();
  // Esc twice asks the same; S saves and leaves.
  open_editor();
  tmux.keys({"Escape"});
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.wait_for({"Salvare il documento? (S/N/Esc)"})) << terminals[t] << "\n" << tmux.screen();
  tmux.text("S");
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << terminals[t] << "\n" << tmux.screen();
}

// An unknown sequence is dropped whole: nothing of it is typed into the edit line.
TEST_P(KeysUnderEveryTerm, UnknownSequencesTypeNothing) {
  const std::size_t t = GetParam();
  TmuxSession tmux(dir, tola_binary().string(), {terminals[t], {}, {}});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Nome del file [.RIR]"})) << tmux.screen();
  tmux.text("nuovo");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"libreria"})) << tmux.screen();
  tmux.text("n");
  ASSERT_TRUE(tmux.wait_for({"PROGRAM nome"})) << tmux.screen();
  tmux.text("\x1b[3~");  // F3 on "nome", then Shift+F5, Alt+F3 and a pasted block around AB
  tmux.text("\x1bOR");
  ASSERT_TRUE(tmux.wait_for({"Che nome inserisci ?"})) << tmux.screen();
  tmux.text("\x1b[15;2~\x1b[1;3R\x1b[200~AB\x1b[201~");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"PROGRAM AB"})) << terminals[t] << "\n" << tmux.screen();
}

class UndoInTmux : public TolaScreenTest {};

// F2 on the slot above a filled WHILE deletes the block; Ctrl+Z gives the document back,
// byte for byte once saved; Ctrl+Y deletes it again.
TEST_F(UndoInTmux, CtrlZAfterF2OnAFilledWhile) {
  const std::string original =
      "PROGRAM W\r\nBEGIN\r\n  {istruzione}\r\n  WHILE A<10\r\n    A=A+1\r\n    PRINT(A)\r\n"
      "    {istruzione}\r\n  END WHILE\r\n  {istruzione}\r\nEND PROGRAM\r\n";
  write("w.RIR", original);
  TmuxSession tmux(dir, tola_binary().string(), {"xterm", {}, {}});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Nome del file [.RIR]"})) << tmux.screen();
  tmux.text("w");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"WHILE A<10", "Riga :  1 "})) << tmux.screen();
  fs::remove(dir / "w.RIR");  // read: what F9 writes is the document in memory
  tmux.keys({"Down", "Down"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  3 "})) << tmux.screen();
  tmux.keys({"F2"});
  ASSERT_TRUE(tmux.wait_until([](const std::string& s) { return s.find("WHILE A<10") == std::string::npos; }))
      << tmux.screen();
  tmux.keys({"Down"});  // the cursor elsewhere: the undo brings it back to line 3
  tmux.keys({"C-z"});
  ASSERT_TRUE(tmux.wait_for({"WHILE A<10", "PRINT(A)", "Riga :  3 "})) << tmux.screen();
  tmux.keys({"F9"});
  ASSERT_TRUE(wait_for_file(dir / "w.RIR")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_until([&](const std::string&) { return read_file(dir / "w.RIR") == original; }, 5))
      << read_file(dir / "w.RIR");
  tmux.keys({"C-y"});
  ASSERT_TRUE(tmux.wait_until([](const std::string& s) { return s.find("WHILE A<10") == std::string::npos; }))
      << tmux.screen();
  tmux.keys({"C-q"});
  ASSERT_TRUE(tmux.wait_for({"Salvare il documento? (S/N/Esc)"})) << tmux.screen();
  tmux.text("n");
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  EXPECT_EQ(read_file(dir / "w.RIR"), original);  // left without saving the redone deletion
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysUnderEveryTerm, ::testing::Range<std::size_t>(0, terminals.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = terminals[info.param];
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace tola::e2e
