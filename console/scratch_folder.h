// Folders of the program's own scratch work in the temporary directory, and copies of
// a folder into one that bring nothing of the outside with them: for a grader, which
// runs each student's program on a fresh copy of the student's files.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tola {

// A new folder $TMPDIR/tola-TAG-PID-XXXXXX (else under /tmp), removed with everything in
// it when the object goes. Folders of this kind whose process no longer runs (killed
// with -9, a machine that lost power) are removed when the next one is made. Failure
// 70 / 76 when it cannot be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Makes a new folder, private to this user (failure when it cannot, or it exists).
void make_folder(const std::string& path);

enum class PathKind { missing, regular, directory, other };
PathKind path_kind(const std::string& path);  // through links

// Which file a path names (device and inode), to leave it out of a copy or to refuse
// an output over it; {0, 0} when it names none.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity identity_of(const std::string& path);

struct CopyBounds {
  std::uint64_t max_bytes = 64ull << 20;  // in all
  int max_files = 1000;
  int max_depth = 8;                      // folders inside folders
};

struct FolderCopy {
  std::vector<std::string> left_out;  // names (from the top) not copied, and why, in Italian
  bool over_bounds = false;           // the bounds stopped the copy
};

// Makes the existing folder `to` hold a copy of `from` (a folder, or one regular file):
// its regular files and folders, each file with its bytes and permission bits (without
// set-id). A symbolic link, a FIFO, a device, a socket, a file with more than one hard
// link and any file or folder in `exclude` are left out and named in the result; so is
// what lies past the bounds. Nothing is ever opened through a link or waited on. What
// `to` held before is reused: a file already as it should be is left alone, another is
// written over in place, anything else there (what a program made: files, folders,
// links) is removed, never followed; so copy after copy into one working folder costs a
// few writes, where a new folder each time makes and deletes inodes. Failures to read
// or write are thrown (console/failure.h).
FolderCopy copy_folder(const std::string& from, const std::string& to, const std::vector<FileIdentity>& exclude = {},
                       const CopyBounds& bounds = {});

// copy_folder of a folder of the program's own, whole (no exclusions, no bounds); the
// names in keep, if they stand in `to` and not in `from`, are left for put_file.
void mirror_folder(const std::string& from, const std::string& to, const std::vector<std::string>& keep = {});

// Writes bytes as the file path, a file of the program's own scratch data: over the
// plain file there in place (nothing written when it holds them already), else new.
void put_file(const std::string& path, std::string_view bytes);

// Removes path and all it holds, never through a link; quietly does what it can.
void remove_tree(const std::string& path);

}  // namespace tola
