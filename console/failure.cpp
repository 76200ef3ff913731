/*
 * Raises run-time failures and words them for the user. Code that sees a system call fail can turn
 * errno into a failure code with failure_code_from_errno and pass it to fail, which throws; a
 * handler later gets the Italian text from failure_reason. The file name travels in the exception
 * as it was given and is converted to CP437 only when the text is built. The functions share no
 * state.
 */
#include "console/failure.h"

#include <cerrno>

#include "console/cp437.h"

namespace tola {

// The base class is initialised before the members, so file is still whole when the what() text is
// built and is moved from only afterwards. Code 53 with file "f" gives "failure 53: f"; without a
// file the colon is left out too.
Failure::Failure(int failure_code, std::string file, FailureContext context, std::string reason)
    : std::runtime_error("failure " + std::to_string(failure_code) + (file.empty() ? "" : ": " + file)),
      code_(failure_code),
      file_(std::move(file)),
      context_(context),
      reason_(std::move(reason)) {}

void fail(int failure_code, std::string file, FailureContext context, std::string reason) {
  throw Failure(failure_code, std::move(file), context, std::move(reason));
}

std::string failure_reason(int failure_code, const std::string& file, const std::string& reason) {
  if (!reason.empty()) return reason;
  // The message is CP437 while names on disk are usually UTF-8, so the name is decoded before it
  // is joined to the text.
  const std::string name = decode_disk_line(file);
  const std::string on = name.empty() ? std::string() : ": " + name;
  switch (failure_code) {
    case code::bad_argument: return "argomento di una funzione fuori dai limiti";
    case code::overflow: return "un valore supera i limiti di un intero (da -32768 a 32767)";
    case code::out_of_memory: return "memoria esaurita";
    // \x8a is è and \x85 is à in CP437. A hex escape takes in every hex digit that follows it, so
    // the next character must not be one.
    case code::table_bound: return "una tabella del programma \x8a piena";
    case code::out_of_text_space: return "una riga o un testo \x8a troppo lungo" + on;
    case code::device_timeout: return "la periferica non risponde" + on;
    case code::device_fault: return "guasto della periferica" + on;
    case code::out_of_paper: return "carta esaurita";
    case code::bad_file_number: return "numero di file errato";
    case code::file_not_found: return "file non trovato" + on;
    case code::bad_file_mode: return "modo del file errato" + on;
    case code::file_already_open: return "file gi\x85 aperto o in uso" + on;
    case code::device_io_error: return "errore di lettura o scrittura" + on;
    case code::file_already_exists: return "il file esiste gi\x85" + on;
    case code::disk_full: return "disco pieno" + on;
    case code::input_past_end: return "il file finisce prima del previsto" + on;
    case code::bad_file_name: return "nome di file non valido" + on;
    case code::too_many_files: return "troppi file aperti";
    case code::device_unavailable: return "periferica non disponibile" + on;
    case code::permission_denied: return "permesso negato" + on;
    case code::disk_not_ready: return "disco non pronto";
    case code::disk_medium_error: return "errore del supporto del disco";
    case code::rename_across_disks: return "non si rinomina da un disco a un altro";
    case code::path_access_error: return "accesso negato al percorso o al file" + on;
    case code::path_not_found: {
      const std::size_t slash = name.rfind('/');
      // "f" has no folder part and "/f" would leave an empty one, so both name the whole path;
      // "/x/f" gives the folder "/x".
      if (slash == std::string::npos || slash == 0) return "percorso non trovato" + on;
      return "la cartella " + name.substr(0, slash) + " non esiste";
    }
    default: return {};
  }
}

// Takes errno as a value: a caller that must clean up first saves it, since calls such as close
// can change it.
int failure_code_from_errno(int err) {
  switch (err) {
    // ENOENT also arises when a folder on the path is missing, yet it gives 53 here, not 76.
    case ENOENT: return code::file_not_found;
    case ENOTDIR: return code::path_not_found;
    case EEXIST: return code::file_already_exists;
    case EACCES:
    case EPERM:
    case EROFS: return code::permission_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return code::disk_full;
    case EMFILE:
    case ENFILE: return code::too_many_files;
    case ENAMETOOLONG:
    case EINVAL: return code::bad_file_name;
    case EISDIR: return code::path_access_error;
    case EXDEV: return code::rename_across_disks;
    case EBUSY:
    case ETXTBSY: return code::file_already_open;
    case ENOMEM: return code::out_of_memory;
    case ENXIO:
    case ENODEV: return code::device_unavailable;
    case EIO: return code::device_io_error;
    case ETIMEDOUT: return code::device_timeout;
    case EBADF: return code::bad_file_number;
    default: return code::path_access_error;
  }
}

}  // namespace tola
