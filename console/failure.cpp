/*
 * Turns a failing operation into one thrown exception: a system errno is first mapped to a failure
 * code, which is then thrown with the file name and context.
 */
#include "console/failure.h"

#include <cerrno>

namespace tola {

// The base is initialised first, so the message copies file before it is moved from: 53 with
// "A.TXT" reads "failure 53: A.TXT".
Failure::Failure(int failure_code, std::string file, FailureContext context)
    : std::runtime_error("failure " + std::to_string(failure_code) + (file.empty() ? "" : ": " + file)),
      code_(failure_code),
      file_(std::move(file)),
      context_(context) {}

void fail(int failure_code, std::string file, FailureContext context) {
  throw Failure(failure_code, std::move(file), context);
}

int failure_code_from_errno(int err) {
  switch (err) {
    // A missing directory also gives ENOENT, so callers creating a file test for it first and
    // report 76.
    case ENOENT: return code::file_not_found;
    case ENOTDIR: return code::path_not_found;
    case EEXIST: return code::file_already_exists;
    case EACCES:
    case EPERM:
    case EROFS: return code::permission_denied;
    case ENOSPC:
    case EDQUOT:
    // Reaches here as an error only while SIGXFSZ is ignored; otherwise the signal ends the
    // process.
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
