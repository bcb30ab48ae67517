// The files a console run reads, from the PATHs on its command line: files
// as given, and with --recursive the MIDI files in folders and below them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro {

struct ListedFile {
  std::filesystem::path path;  // as given, or a folder as given joined with names below it
  std::string error;           // why it cannot be read (a folder without --recursive, an
                               // unreadable folder); empty for a file to read
};

// Whether a name found in a folder is taken: *.mid, *.midi, *.kar, *.rmi in
// any case.
bool IsMidiFileName(const std::filesystem::path& name);

// The PATHs in the order given, each folder replaced (with recursive) by its
// MIDI files: names sorted by their UTF-8 bytes (the same order on every
// system), a subfolder's files at the subfolder's place. A folder's files are
// the folder as given joined with the names below it by the system's
// separator ("songs/sub" gives "songs/sub/c.rmi" on Linux, "songs/sub\c.rmi"
// on Windows). A symbolic link to a folder inside a folder is not
// followed, so a walk always ends; a PATH given as a link is followed.
// Anything that is not a folder is listed as a file, to be read or to fail.
std::vector<ListedFile> ListFiles(const std::vector<std::filesystem::path>& paths, bool recursive);

}  // namespace kelvaro
