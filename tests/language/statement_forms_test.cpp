// The table of statement forms against the data files and against itself: the key.dat
// group of each form's first keyword, the blocks' closing forms, the R.I.R. templates
// that write each form, and the order the dispatch relies on.
#include "language/statement_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tola {
namespace {

std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

TEST(StatementForms, FirstKeywordStandsInTheGroupOfItsRow) {
  const KeywordTable keywords = load_keywords(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/key.dat");
  for (const StatementForm& form : statement_forms()) {
    const std::string_view first_word = form.text.substr(0, form.text.find(' '));
    const int number = keywords.number(first_word);
    EXPECT_EQ(number == 0 ? KeywordGroup::none : keyword_group(number), form.group) << form.text;
  }
}

// The group sizes of language/tables.h against the shipped key.dat: each group ends
// where its last keyword stands.
TEST(KeywordGroups, EachGroupEndsAtItsLastKeyword) {
  const KeywordTable keywords = load_keywords(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/key.dat", xref_keyword_count);
  EXPECT_EQ(keywords.words[last_first_word_keyword], "FUNCTION");
  EXPECT_EQ(keywords.words[last_first_or_second_word_keyword], "EXCEPTION");
  EXPECT_EQ(keywords.words[compiler_keyword_count], "STRING$(");
  EXPECT_EQ(keywords.words[xref_keyword_count], "FALSE");
}

TEST(StatementForms, EachStatementHasOneRowAndEachBlockItsClosingForm) {
  for (const StatementForm& form : statement_forms()) {
    EXPECT_EQ(&statement_form(form.statement), &form) << form.text;
    if (form.block == Block::opens) {
      EXPECT_EQ(statement_form(form.closed_by).block, Block::closes) << form.text;
    }
  }
}

TEST(StatementForms, EachTemplateWritesItsFormAndClosesItsBlock) {
  for (const StatementForm& form : statement_forms()) {
    if (form.rir_template.empty()) continue;
    const auto& lines = form.rir_template;
    EXPECT_TRUE(std::ranges::any_of(lines, [&](std::string_view l) { return form.matches(trimmed(l)); }))
        << form.text;
    if (form.block == Block::opens) {
      const StatementForm& closing = statement_form(form.closed_by);
      EXPECT_TRUE(std::ranges::any_of(lines, [&](std::string_view l) { return closing.matches(trimmed(l)); }))
          << form.text;
    }
    EXPECT_TRUE(lines.back().starts_with("{")) << form.text;  // the slot after the template
  }
}

// The dispatch takes the first row that matches: a form is found as itself, and the
// entries that two rows would match go to the row above.
TEST(StatementForms, FirstMatchingRowIsTheForm) {
  const auto first_match = [](std::string_view entry, Part part) -> const StatementForm* {
    for (const StatementForm& form : statement_forms())
      if (form.part == part && form.matches(entry)) return &form;
    return nullptr;
  };
  for (const StatementForm& form : statement_forms()) {
    if (form.part == Part::within) continue;
    std::string entry(form.text);
    if (form.match == Match::suffix) entry = "X" + entry;
    if (form.match == Match::prefix) entry += "X";
    EXPECT_EQ(first_match(entry, form.part), &form) << entry;
  }
  EXPECT_EQ(first_match("END ->", Part::statement)->statement, Statement::case_label_end);
  EXPECT_EQ(first_match("PROCEDURE P->", Part::statement)->statement, Statement::procedure);
  EXPECT_EQ(first_match("WHILE X->", Part::statement)->statement, Statement::case_label);
  EXPECT_EQ(first_match("PRINT", Part::statement)->statement, Statement::print_empty_line);
  EXPECT_EQ(first_match("EXIT IF A", Part::statement)->statement, Statement::exit_loop);
  EXPECT_EQ(first_match("A=1", Part::statement), nullptr);
}

}  // namespace
}  // namespace tola
