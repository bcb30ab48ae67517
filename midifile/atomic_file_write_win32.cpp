// The temporary file on Windows: created with a wide name, shared for
// deletion only, and renamed into place with the rename written through.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "midifile/atomic_file_write_platform.h"
#include "midifile/temporary_file_registry.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// A missing folder reads as it does on other systems, rather than in the
// words of whichever Windows (or Wine) version runs the program.
std::string systemReason(DWORD error) {
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
    return std::generic_category().message(ENOENT);
  }
  return std::system_category().message(static_cast<int>(error));
}

class Win32TemporaryFile final : public TemporaryFile {
 public:
  ~Win32TemporaryFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!path_.empty()) {
      // It may have taken a read-only target's attribute, which stops deletion.
      SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path_.c_str());
    }
    ForgetTemporaryFile(note_);
  }

  std::optional<std::string> create(const fs::path& folder, std::mt19937_64& random) override {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const fs::path candidate = folder / TemporaryName(random);
      // Ctrl-C arrives on a thread of its own, which waits while this one
      // creates the file.
      TemporaryFileNote* note = NoteTemporaryFile(candidate);
      if (note == nullptr) return std::string(kEnding);
      // Shared for deletion only, so that an interrupt can remove it.
      handle_ = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) {
        path_ = candidate;
        note_ = note;
        HoldTemporaryFile(note_);
        return std::nullopt;
      }
      const DWORD error = GetLastError();
      ForgetTemporaryFile(note);
      SetLastError(error);
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return systemReason(GetLastError());
  }

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    while (count > 0) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_, bytes, piece, &written, nullptr) || written == 0) {
        error_ = GetLastError();
        return false;
      }
      bytes += written;
      count -= written;
    }
    return true;
  }
  std::string writeFailure() const override { return systemReason(error_); }

  std::optional<std::string> flushAndClose(const fs::path& target,
                                           std::optional<unsigned> permissions) override {
    const bool flushed = FlushFileBuffers(handle_);
    const DWORD error = GetLastError();
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!flushed) return systemReason(error);
    // The permission bits Windows has are the read-only attribute: a
    // read-only source gives a read-only copy, and a read-only file written
    // over stays read-only. A link of the target's name lends nothing.
    const DWORD replaced = GetFileAttributesW(target.c_str());
    const bool replacedReadOnly = replaced != INVALID_FILE_ATTRIBUTES &&
                                  (replaced & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                                  (replaced & FILE_ATTRIBUTE_READONLY) != 0;
    const bool sourceReadOnly = permissions && (*permissions & 0222u) == 0;
    if ((replacedReadOnly || sourceReadOnly) &&
        !SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY))
      return systemReason(GetLastError());
    return std::nullopt;
  }

  std::optional<std::string> moveOver(const fs::path& target, ExistingFile existing) override {
    const DWORD replace = existing == ExistingFile::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExW(path_.c_str(), target.c_str(), replace | MOVEFILE_WRITE_THROUGH)) {
      path_.clear();
      return std::nullopt;
    }
    const DWORD error = GetLastError();
    if (existing == ExistingFile::Keep &&
        (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
      return std::string(kAppeared);
    }
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
        error == ERROR_ACCESS_DENIED) {
      return "the file is in use by another program or cannot be replaced (close the program "
             "that has it open, or check that it is not read-only), and was left as it was";
    }
    return systemReason(error);
  }

 private:
  fs::path path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
  TemporaryFileNote* note_ = nullptr;
};

}  // namespace

// The writer's handle allows deletion: the file goes when the program ends
// and the handle is closed.
void RemoveFileWhileEnding(const fs::path::value_type* name) { DeleteFileW(name); }

void PauseWhileEnding() { Sleep(1); }

std::unique_ptr<TemporaryFile> NewTemporaryFile() { return std::make_unique<Win32TemporaryFile>(); }

}  // namespace kelvaro
