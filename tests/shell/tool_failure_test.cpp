// The one mapping from a tool's failure to its text, with the shipped catalogue and
// without one, and the failure of the exception being handled.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "console/failure.h"
#include "shell/tool_failure.h"

namespace tola {
namespace {

TEST(ToolFailure, EachKindHasItsTextWithAndWithoutTheCatalogue) {
  // Both catalogues go through the same cases: the loaded one supplies its own wording, while the
  // default-constructed one makes failure_text fall back on text of its own.
  const Catalogue shipped = load_catalogue(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.msg");
  const Catalogue none;
  struct Case {
    ToolFailure failure;
    // Expected bytes are in the DOS code page, not UTF-8: the É passed as C3 89 must come out as
    // the single byte 90. The refused case expects the same sentence from both catalogues.
    std::string with_catalogue, without;
  } cases[] = {
      {ToolFailure::tables_unreadable(), "Impossibile leggere le tabelle del compilatore (key.dat, tavcomp.dat).",
       "key.dat, tavcomp.dat: tabelle illeggibili"},
      {ToolFailure::cannot_open("PERCH\xC3\x89.T"), "Il file PERCH\x90.T non pu\x95 essere aperto.",
       "PERCH\x90.T: impossibile aprire il file"},
      {ToolFailure::other(53), "Errore di sistema: 53 - lavoro interrotto.", "errore di sistema 53"},
      {ToolFailure::refused("A.T", "a.t"),
       "Uscita rifiutata: A.T \x8a il file a.t, che andrebbe perso. Scegliere un altro nome.",
       "Uscita rifiutata: A.T \x8a il file a.t, che andrebbe perso. Scegliere un altro nome."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_text(shipped, c.failure), c.with_catalogue);
    EXPECT_EQ(failure_text(none, c.failure), c.without);
  }
}

ToolFailure failure_of(void (*thrower)()) {
  try {
    thrower();
  } catch (...) {
    // Must be called inside the handler, since it takes no argument and works on the exception in
    // flight. One it doesn't map leaves from here, as the logic_error case expects.
    return current_failure();
  }
  // Reached only when thrower returns without throwing.
  return {};
}

TEST(ToolFailure, TheHandledExceptionGivesItsCodeAndAnyOtherGoesOn) {
  EXPECT_EQ(failure_of([] { fail(code::disk_full, "X"); }).code, code::disk_full);
  EXPECT_EQ(failure_of([] { throw std::bad_alloc(); }).code, code::out_of_memory);
  EXPECT_THROW(failure_of([] { throw std::logic_error("bug"); }), std::logic_error);
}

}  // namespace
}  // namespace tola
