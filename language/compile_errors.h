// The compile errors 0-14. Each is listed with catalogue message 17 + its number; the
// line scanner raises 0 and 11, the compiler the others. To add one: its number here
// (and error_count), its text in data/tola.msg; lines 17-31 are all taken, so a 16th
// error needs its text past them and its number there (shell/messages.h).
#pragma once

namespace tola::err {

inline constexpr int bad_character = 0;          // a character outside the allowed set
inline constexpr int bad_declaration = 1;        // bad or repeated name in a declaration
inline constexpr int structure_broken = 2;       // program structure broken (fatal)
inline constexpr int table_full = 3;             // declaration table full, arguments that do not match
inline constexpr int structures_open = 4;        // structures still open at END PROCEDURE / PROGRAM
inline constexpr int not_allowed = 5;            // statement or word not allowed here
inline constexpr int bad_number = 6;             // invalid number literal
inline constexpr int end_mismatch = 7;           // end of a structure other than the innermost
inline constexpr int end_without_opening = 8;    // closing statement without its opening
inline constexpr int bad_nesting = 9;            // too deep, too many labels or EXITs, misplaced block
inline constexpr int unbalanced_brackets = 10;   // unbalanced "(" ")" or "[" "]"
inline constexpr int forbidden_pair = 11;        // forbidden character pair
inline constexpr int forward_never_defined = 12; // a FORWARD procedure called but never defined
inline constexpr int bad_for_variable = 13;      // invalid FOR control variable
inline constexpr int undeclared = 14;            // function or array never declared
inline constexpr int error_count = 15;

}  // namespace tola::err
