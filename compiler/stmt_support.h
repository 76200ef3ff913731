// Small helpers shared by the statement translators.
#pragma once
#include <string>
#include <string_view>

#include "language/statement_forms.h"

namespace tola {

struct Compiler;

// The text from 1-based position `from` to the end (empty past the end).
std::string text_from(std::string_view text, long from);

// The length of a form's text (language/statement_forms.h): "PRINT(" 6, "WHILE " 6;
// what the entry says after it begins at the next position.
inline long keyword_length(Statement form) { return static_cast<long>(statement_form(form).text.size()); }

// The declared procedure whose name equals the word, searched from the last declared
// back to the first, so the latest declaration of a name wins; 0 when none.
int procedure_named(const Compiler& c, const std::string& word);

// The end of the statement dispatch for an entry that no statement form claimed:
// a call when its first word names a procedure, otherwise the assignment check.
void translate_call_or_assignment(Compiler& c);

// The argument list of a statement "KEYWORD(...)" whose keyword with its "(" is
// `keyword_length` characters long: the text between that "(" and the last character.
std::string argument_text(const std::string& entry, long keyword_length);

}  // namespace tola
