// Run-time errors of T-Code programs: the dialect's error numbers and messages. An
// error is the system's one failure type, tola::Failure, carrying the error number.
#pragma once
#include <string>

#include "console/failure.h"

namespace tola::tcode {

// The dialect numbers its errors as the system numbers its failures; the shared
// codes come from the one table.
namespace err {
inline constexpr int next_without_for = 1;
inline constexpr int syntax = 2;
inline constexpr int return_without_gosub = 3;
inline constexpr int out_of_data = 4;
inline constexpr int illegal_function_call = code::bad_argument;
inline constexpr int overflow = code::overflow;
inline constexpr int out_of_memory = code::out_of_memory;
inline constexpr int undefined_line = 8;
inline constexpr int subscript_out_of_range = code::table_bound;
inline constexpr int duplicate_definition = 10;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
inline constexpr int string_too_long = 15;
inline constexpr int undefined_function = 18;
inline constexpr int no_resume = 19;
inline constexpr int resume_without_error = 20;
inline constexpr int for_without_next = 26;
inline constexpr int while_without_wend = 29;
inline constexpr int wend_without_while = 30;
inline constexpr int field_overflow = 50;
inline constexpr int bad_file_number = code::bad_file_number;
inline constexpr int file_not_found = code::file_not_found;
inline constexpr int bad_file_mode = code::bad_file_mode;
inline constexpr int file_already_open = code::file_already_open;
inline constexpr int device_io_error = code::device_io_error;
inline constexpr int input_past_end = code::input_past_end;
inline constexpr int bad_record_number = 63;
inline constexpr int bad_file_name = code::bad_file_name;
inline constexpr int direct_statement_in_file = 66;
inline constexpr int too_many_files = code::too_many_files;
inline constexpr int path_access_error = code::path_access_error;  // also a name out of reach
}  // namespace err

// Raises the running program's error `code`: throws tola::Failure(code), which the
// interpreter's one handler catches (the failures of the console layer, such as 53
// file not found, arrive there the same way). Kept out of line and cold, so that the
// checks on the interpreter's fast paths stay small.
[[noreturn, gnu::cold]] void raise(int code);

// The message the dialect prints for an error number ("Division by zero").
std::string error_message(int code);

}  // namespace tola::tcode
