// Confinement of a program's file names to one directory: the names a program may use
// when it runs confined (tcode --confine) reach no file outside that directory.
#pragma once
#include <string>

namespace tola {

// The real path of a directory (links and ".." resolved); empty when it cannot be found.
std::string real_directory(const std::string& dir);

// Whether name, as the file layer resolves it from the current directory, reaches only
// root (a real path) or what lies under it: no absolute name, no "..", and no link on
// the way that leads outside (a link that leads nowhere is refused too, since a file
// opened through it would be made where it points).
bool stays_inside(const std::string& root, const std::string& name);

// Whether name (resolved) is no file, or a plain file of one name: what a confined
// program may open. A file with other hard links may be one outside the directory
// whatever its name inside; a FIFO, a device or a socket is no file of its own.
bool no_file_or_plain_one(const std::string& name);

// The path of name read from the directory dir (a path) when it reaches only a
// regular file under root (a real path) with no other hard link; empty when it would
// leave root (absolute, "..", a link leading out), or is a hard link, a FIFO or a device.
// A name of no file gives its path all the same (opening it then fails as usual).
std::string confined_file(const std::string& root, const std::string& dir, const std::string& name);

}  // namespace tola
