// The temporary files being written at this moment, known by name so that a
// signal that ends the program (Ctrl-C, a kill) can remove them first. The
// handler may only do what is safe in a signal handler, so the names are kept
// in a list that only grows, each entry with an atomic state: entries are
// reused, never freed, so the list is as long as the most files ever written
// at once, however many threads write.
#pragma once

#include <filesystem>

namespace kelvaro {

struct TemporaryFileNote;

// Notes a temporary file about to be created. Returns nullptr when a signal
// is ending the program and the file must not be created. May throw
// std::bad_alloc. The caller keeps the signals that end the program blocked
// from here until HoldTemporaryFile or ForgetTemporaryFile, so that no
// handler runs on its thread while the file is half noted.
TemporaryFileNote* NoteTemporaryFile(const std::filesystem::path& path);

// The file now exists.
void HoldTemporaryFile(TemporaryFileNote* note);

// The file was not created, or was renamed into place or removed by its
// writer. Does nothing for nullptr.
void ForgetTemporaryFile(TemporaryFileNote* note);

// Removes every temporary file noted and not forgotten, waiting for one being
// created on another thread, and refuses new ones. Safe in a signal handler;
// meant for one that then ends the program.
void RemoveTemporaryFiles();

}  // namespace kelvaro
