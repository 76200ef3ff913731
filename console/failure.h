// Run-time failures: one exception type carrying the system's failure code.
#pragma once
#include <stdexcept>
#include <string>

namespace tola {

// Failure codes of the system (the same numbering as the T-Code dialect's errors).
namespace code {
inline constexpr int bad_argument = 5;        // function argument out of range
inline constexpr int overflow = 6;            // beyond the 16-bit integer range
inline constexpr int out_of_memory = 7;
inline constexpr int table_bound = 9;         // index beyond the bound of a table
inline constexpr int out_of_text_space = 14;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int file_already_exists = 58;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_medium_error = 72;
inline constexpr int rename_across_disks = 74;
inline constexpr int path_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace code

// What the failing operation was doing, for handlers that report differently
// (the compiler tells "cannot open the source" from "cannot read the tables").
enum class FailureContext { none, opening_file, reading_file, writing_file, device };

class Failure : public std::runtime_error {
 public:
  Failure(int failure_code, std::string file = {}, FailureContext context = FailureContext::none,
          std::string reason = {});
  int code() const { return code_; }
  const std::string& file() const { return file_; }  // the file or device involved, if any
  FailureContext context() const { return context_; }
  // What happened, in plain Italian (CP437), where the place that failed knows better
  // than its code ("è una cartella"); empty otherwise (see failure_reason).
  const std::string& reason() const { return reason_; }

 private:
  int code_;
  std::string file_;
  FailureContext context_;
  std::string reason_;
};

[[noreturn]] void fail(int failure_code, std::string file = {},
                       FailureContext context = FailureContext::none, std::string reason = {});

// What a failure means, in plain Italian (CP437) for the user, beside its number: its
// own reason when it has one, else the meaning of its code with the file where it
// helps ("la cartella /x non esiste" for 76, "permesso negato: f" for 70).
std::string failure_reason(int failure_code, const std::string& file = {}, const std::string& reason = {});
inline std::string failure_reason(const Failure& f) { return failure_reason(f.code(), f.file(), f.reason()); }

// The reasons that several places give.
inline constexpr const char* reason_is_a_folder = "\x8a una cartella";
inline constexpr const char* reason_not_a_regular_file = "non \x8a un file normale (una FIFO o un dispositivo)";
inline constexpr const char* reason_not_text = "non \x8a un file di testo";
inline constexpr const char* reason_no_spooler = "nessun programma di stampa (lp) installato";

// The one table from errno values to failure codes.
int failure_code_from_errno(int err);

}  // namespace tola
