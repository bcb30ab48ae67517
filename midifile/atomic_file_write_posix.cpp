// The temporary file on POSIX systems: created with O_EXCL, flushed with
// fsync, renamed into place, and its folder flushed after the rename.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "midifile/atomic_file_write_platform.h"
#include "midifile/temporary_file_registry.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

std::string systemReason(int error) { return std::strerror(error != 0 ? error : EIO); }

// Every signal that can be blocked, blocked on this thread while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

class PosixTemporaryFile final : public TemporaryFile {
 public:
  ~PosixTemporaryFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
    ForgetTemporaryFile(note_);
  }

  std::optional<std::string> create(const fs::path& folder, std::mt19937_64& random) override {
    folder_ = folder;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const fs::path candidate = folder / TemporaryName(random);
      int error = 0;
      {
        // No handler runs on this thread between noting the name and the
        // file existing, so one that ends the program always finds the file
        // noted and whole, or not created.
        const SignalsHeld held;
        TemporaryFileNote* note = NoteTemporaryFile(candidate);
        if (note == nullptr) return std::string(kEnding);
        // Mode 0666 as for any new file: the umask decides, as it would for
        // the target written directly.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (fd_ >= 0) {
          path_ = candidate;
          note_ = note;
          HoldTemporaryFile(note_);
          return std::nullopt;
        }
        ForgetTemporaryFile(note);
      }
      errno = error;
      if (errno != EEXIST) break;
    }
    return systemReason(errno);
  }

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    while (count > 0) {
      const ssize_t written = ::write(fd_, bytes, count);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : ENOSPC;
        return false;
      }
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
    return true;
  }
  std::string writeFailure() const override { return systemReason(error_); }

  std::optional<std::string> flushAndClose(const fs::path& target,
                                           std::optional<unsigned> permissions) override {
    // A private song gets a private copy, and a file written over stays as
    // private as it was. lstat: a link's target is not what is replaced.
    unsigned allowed = 0777u;
    if (permissions) allowed &= *permissions;
    struct stat replaced {};
    if (::lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
      allowed &= replaced.st_mode;
    struct stat created {};
    if (allowed != 0777u &&
        (::fstat(fd_, &created) != 0 || ::fchmod(fd_, created.st_mode & allowed & 0777u) != 0))
      return systemReason(errno);
    if (::fsync(fd_) != 0) return systemReason(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return systemReason(errno);
    return std::nullopt;
  }

  std::optional<std::string> moveOver(const fs::path& target, ExistingFile existing) override {
    if (existing == ExistingFile::Replace) {
      if (::rename(path_.c_str(), target.c_str()) != 0) return systemReason(errno);
    } else if (auto failure = moveBeside(target)) {
      return failure;
    }
    path_.clear();
    // The rename itself reaches the disk with the folder. Some file systems
    // cannot flush a folder (EINVAL): the rename is then as safe as they make it.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return std::nullopt;
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    if (synced != 0 && error != EINVAL && error != EROFS)
      return "the file was written but its folder could not be flushed to the disk: " +
             systemReason(error);
    return std::nullopt;
  }

 private:
  // The rename that keeps a file of the target's name. File systems without
  // it get a hard link, and those without links a check just before a
  // plain rename.
  std::optional<std::string> moveBeside(const fs::path& target) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return std::nullopt;
    if (errno == EEXIST) return std::string(kAppeared);
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return systemReason(errno);
#endif
    if (::link(path_.c_str(), target.c_str()) == 0) {
      ::unlink(path_.c_str());
      return std::nullopt;
    }
    if (errno == EEXIST) return std::string(kAppeared);
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return systemReason(errno);
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) return std::string(kAppeared);
    if (::rename(path_.c_str(), target.c_str()) != 0) return systemReason(errno);
    return std::nullopt;
  }

  fs::path folder_;
  fs::path path_;
  int fd_ = -1;
  int error_ = 0;
  TemporaryFileNote* note_ = nullptr;
};

}  // namespace

void RemoveFileWhileEnding(const fs::path::value_type* name) { ::unlink(name); }

void PauseWhileEnding() {
  const timespec pause{0, 1'000'000};
  ::nanosleep(&pause, nullptr);
}

std::unique_ptr<TemporaryFile> NewTemporaryFile() { return std::make_unique<PosixTemporaryFile>(); }

}  // namespace kelvaro
