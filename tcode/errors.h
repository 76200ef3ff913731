// Run-time errors of T-Code programs: the dialect's error numbers and messages.
#pragma once
#include <stdexcept>
#include <string>

namespace tola::tcode {

namespace err {
inline constexpr int next_without_for = 1;
inline constexpr int syntax = 2;
inline constexpr int return_without_gosub = 3;
inline constexpr int out_of_data = 4;
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int undefined_line = 8;
inline constexpr int subscript_out_of_range = 9;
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
inline constexpr int bad_file_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int input_past_end = 62;
inline constexpr int bad_record_number = 63;
inline constexpr int bad_file_name = 64;
inline constexpr int direct_statement_in_file = 66;
inline constexpr int too_many_files = 67;
}  // namespace err

// A run-time error of the running program, caught by the interpreter's one handler.
struct BasicError : std::runtime_error {
  explicit BasicError(int c) : std::runtime_error(message(c)), code(c) {}
  int code;
  static std::string message(int code);
};

[[noreturn]] inline void raise(int code) { throw BasicError(code); }

// The message the dialect prints for an error number ("Division by zero").
std::string error_message(int code);

}  // namespace tola::tcode
