// The two example documents (a program and the library it includes): each prepared
// with F5 in the editor, and the program, with the library's source, compiled.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/compiler/compile_helper.h"
#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::EditorTest;
using testing::Workspace;
namespace fs = std::filesystem;

std::string prepare(TestConsole& console, const std::string& name) {
  fs::copy_file(fs::path(TOLA_EXAMPLES_DIR) / (name + ".RIR"), name + ".RIR");
  console.type(name).press(key::enter).press_extended(key::fn(5)).press('k').press_extended(key::fn(6)).press('s');
  Session session(console);
  Editor(session, {}).run();
  return Workspace::read(name + ".T");
}

TEST_F(EditorTest, ExamplesPrepareAndCompile) {
  const std::string library = prepare(console, "LIBRERIA");
  const std::string program = prepare(console, "QUADRATI");
  EXPECT_EQ(library.find("(lista)"), std::string::npos);
  EXPECT_NE(library.find("  PROCEDURE RIGA\r\n"), std::string::npos);
  EXPECT_NE(library.find("\r\nRIGA\r\n"), std::string::npos);
  EXPECT_NE(console.transcript().find("creato in LIBRERIA.T"), std::string::npos);
  EXPECT_NE(console.transcript().find("creato in QUADRATI.T"), std::string::npos);

  const test::Compiled r = test::compile_text(program, {.files = {{"LIBRERIA.T", library}}});
  EXPECT_EQ(r.errors, 0) << r.listing;
  EXPECT_NE(r.tcode, test::no_file) << r.listing;
}

}  // namespace
}  // namespace tola::rir
