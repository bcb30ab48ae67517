// No trace after a signal or a limit, no copy of a file that changed while it
// was read, and no copy wider open than its song: the program run under the
// conditions users meet (Ctrl-C, kill, ulimit, a sync client saving in place).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro_command_line_fixture.h"

namespace {

using namespace program_test;
namespace fs = std::filesystem;

#ifndef _WIN32

std::vector<std::string> temporaryFiles(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".kelvaro-", 0) == 0) found.push_back(name);
  }
  return found;
}

// Starts the program in folder as a terminal starts it: every signal at its
// default disposition and none blocked, whatever the test runner set.
pid_t startWithDefaultSignals(const fs::path& folder, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(KELVARO_EXECUTABLE));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) ::signal(signalNumber, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    if (::chdir(folder.c_str()) != 0 || null < 0) ::_exit(127);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Signals at random moments of runs over many small songs, so that many
// copies are being created when one comes: none may leave its temporary file.
class KelvaroSignalLoop : public KelvaroCommandLine,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(KelvaroSignalLoop, NoTemporaryFileInTwoHundredRuns) {
  constexpr int kRuns = 200;
  const fs::path songs = dir / "songs";
  fs::create_directory(songs);
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) {
    names.push_back("s" + std::to_string(100 + i) + ".mid");
    smf::writeFile(songs / names.back(), twoTrackSong());
  }
  std::mt19937 random(24);
  std::uniform_int_distribution<int> delay(0, 15000);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int ended = 0;
  for (int round = 0; round < kRuns; ++round) {
    const pid_t pid = startWithDefaultSignals(
        dir.path(),
        {"--report", "--write-new-file", "-r", "songs", std::string("--jobs=") + GetParam()});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, signals[round % 3]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++ended;
    ASSERT_EQ(temporaryFiles(songs), std::vector<std::string>{}) << "run " << round;
    for (const auto& entry : fs::directory_iterator(songs)) {
      if (std::find(names.begin(), names.end(), entry.path().filename()) == names.end())
        fs::remove(entry.path());
    }
  }
  EXPECT_GT(ended, kRuns / 4) << "too few runs were still going when the signal came";
}

INSTANTIATE_TEST_SUITE_P(Jobs, KelvaroSignalLoop, ::testing::Values("1", "8"));

// A file size limit (ulimit -f) makes the copy fail with the system's words
// and leaves neither the copy nor its temporary file.
TEST_F(KelvaroCommandLine, FileSizeLimitFailsTheCopyWithAMessage) {
  Track track;
  track.sysex(0, kGsReset).sysex(0, smf::Bytes(200 * 1024, '\x11') + "\xF7").endOfTrack();
  write("big.mid", smf::file(0, 96, {track}));
  const std::string command = "cd " + quoted(dir.path().string()) +
                              " && bash -c 'ulimit -f 64 && exec \"$0\" --report "
                              "--write-new-file big.mid >/dev/null 2>err.txt' " +
                              quoted(KELVARO_EXECUTABLE);
  const int wait = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(wait)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(wait), 1);
  EXPECT_EQ(smf::readFile(dir / "err.txt"), "big1.mid: cannot write: File too large\n");
  EXPECT_FALSE(fs::exists(dir / "big1.mid"));
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{});
}

// A thread the system cannot start leaves the work to the threads that did
// start, or to the program's own: with a limit on threads (ulimit -u, which
// root escapes, so the run drops to nobody), the output is that of one job.
TEST_F(KelvaroCommandLine, ThreadsThatCannotStartLeaveTheWorkToOthers) {
  const bool root = ::geteuid() == 0;
  if (root && std::system("setpriv --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "running as root without setpriv: no thread limit holds";
  fs::create_directory(dir / "songs");
  for (int i = 0; i < 12; ++i) write("songs/s" + std::to_string(10 + i) + ".mid", twoTrackSong());
  const Outcome oneJob = run({"--report", "-r", "songs", "--jobs=1"});
  const std::string asNobody = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // 1: no thread starts; 3: two of the 64 asked for. The leak checker of a
  // sanitized build needs a thread of its own at the end, which the limit
  // refuses it.
  for (const char* limit : {"1", "3"}) {
    const std::string command = "cd " + quoted(dir.path().string()) + " && " + asNobody +
                                "env ASAN_OPTIONS=detect_leaks=0 bash -c 'ulimit -u " + limit +
                                " && exec \"$0\" --report -r songs --jobs=64' " +
                                quoted(KELVARO_EXECUTABLE) + " >out.txt 2>err.txt";
    const int wait = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(wait)) << "ended by a signal at ulimit -u " << limit;
    EXPECT_EQ(WEXITSTATUS(wait), 0) << limit;
    EXPECT_EQ(smf::readFile(dir / "out.txt"), oneJob.out) << limit;
    EXPECT_EQ(smf::readFile(dir / "err.txt"), oneJob.err) << limit;
  }
}

// Too little address space for the threads' stacks: the run never aborts; a
// file that then finds no memory fails with a message, and memory too short
// even for that ends the run with one.
TEST_F(KelvaroCommandLine, AnAddressSpaceLimitNeverAbortsTheRun) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address space limit";
#endif
  fs::create_directory(dir / "songs");
  for (int i = 0; i < 12; ++i) write("songs/s" + std::to_string(10 + i) + ".mid", twoTrackSong());
  const std::string command = "cd " + quoted(dir.path().string()) +
                              " && bash -c 'ulimit -v 100000 && exec \"$0\" --report -r songs "
                              "--jobs=64 >/dev/null 2>err.txt' " +
                              quoted(KELVARO_EXECUTABLE);
  const int wait = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(wait)) << "ended by a signal";
  const std::string err = smf::readFile(dir / "err.txt");
  EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
  EXPECT_TRUE(err.find("kelvaro: 12 files: ") != std::string::npos ||
              err.find("kelvaro: not enough memory to go on\n") != std::string::npos)
      << err;
}

// A file too large for the memory the program may have fails as any file it
// cannot hold: in JSON with code 1, not null.
TEST_F(KelvaroCommandLine, OutOfMemoryIsCodeOneInJson) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address space limit";
#endif
  write("big.mid", "MThd" + smf::be32(6) + smf::be16(0) + smf::be16(1) + smf::be16(96) + "MTrk" +
                       smf::be32(200u << 20));
  fs::resize_file(dir / "big.mid", std::uintmax_t{200} << 20);  // sparse: no disk used
  const std::string command = "cd " + quoted(dir.path().string()) +
                              " && bash -c 'ulimit -v 150000 && exec \"$0\" --json --report "
                              "big.mid >out.txt 2>/dev/null' " +
                              quoted(KELVARO_EXECUTABLE);
  const int wait = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 1);
  const auto object = nlohmann::json::parse(smf::readFile(dir / "out.txt"));
  EXPECT_EQ(object.at("error").at("code"), 1);
  EXPECT_EQ(object.at("error").at("message"), "big.mid: not enough memory to read the file");
}

// A source rewritten in place while it is read (an editor saving, a sync
// client): each run either writes the copy of one whole version or fails
// saying so, never a copy that mixes them.
TEST_F(KelvaroCommandLine, ASourceRewrittenWhileReadGivesAWholeCopyOrAMessage) {
  auto version = [](char fill) {
    Track track;
    track.sysex(0, kGsReset).sysex(0, smf::Bytes(std::size_t{1} << 20, fill) + "\xF7").endOfTrack();
    return smf::file(0, 96, {track});
  };
  auto copyOf = [](char fill) {
    Track track;
    track.sysex(0, kSystemOn)
        .sysex(0, smf::Bytes(std::size_t{1} << 20, fill) + "\xF7")
        .endOfTrack();
    return smf::file(0, 96, {track});
  };
  const smf::Bytes versions[] = {version('\x11'), version('\x22')};
  const smf::Bytes copies[] = {copyOf('\x11'), copyOf('\x22')};
  const fs::path source = write("s.mid", versions[0]);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 1; !stop; i ^= 1) {
      // In place, in pieces, as a program saving over its file does.
      const int fd = ::open(source.c_str(), O_WRONLY);
      for (std::size_t at = 0; fd >= 0 && at < versions[i].size(); at += 65536) {
        const std::size_t n = std::min<std::size_t>(65536, versions[i].size() - at);
        if (::pwrite(fd, versions[i].data() + at, n, static_cast<off_t>(at)) < 0) break;
      }
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int whole = 0;
  int refused = 0;
  for (int round = 0; round < 50; ++round) {
    const Outcome r = run({"--report", "--write-new-file", "s.mid"});
    if (r.status == 0) {
      const smf::Bytes copy = smf::readFile(dir / "s1.mid");
      EXPECT_TRUE(copy == copies[0] || copy == copies[1]) << "run " << round;
      ++whole;
    } else {
      EXPECT_NE(r.err.find("s.mid changed while it was read\n"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(dir / "s1.mid"));
      ++refused;
    }
    fs::remove(dir / "s1.mid");
  }
  stop = true;
  writer.join();
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{});
  RecordProperty("whole", whole);
  RecordProperty("refused", refused);
}

// The copy is never wider open than its song, never setuid or setgid, and
// --overwrite through a link takes nothing from the link's target.
struct ModeCase {
  const char* name;
  mode_t source;
  bool throughLink;  // the copy's name is a link to a setuid file, replaced with --overwrite
  mode_t copy;       // with a umask of 022
};

class KelvaroCopyModes : public KelvaroCommandLine,
                         public ::testing::WithParamInterface<ModeCase> {};

TEST_P(KelvaroCopyModes, TheCopyTakesTheSourcesBitsAtMost) {
  const ModeCase& c = GetParam();
  write("song.mid", twoTrackSong());
  fs::permissions(dir / "song.mid", static_cast<fs::perms>(c.source));
  std::vector<std::string> arguments = {"--report", "--write-new-file", "song.mid"};
  if (c.throughLink) {
    write("target.mid", lyricSong());
    ::chmod((dir / "target.mid").c_str(), 04777);
    fs::create_symlink("target.mid", dir / "song1.mid");
    arguments.insert(arguments.begin() + 2, "--overwrite");
  }
  std::string command =
      "cd " + quoted(dir.path().string()) + " && umask 022 && " + quoted(KELVARO_EXECUTABLE);
  for (const auto& a : arguments) command += " " + a;
  command += " >/dev/null 2>err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << smf::readFile(dir / "err.txt");
  struct stat copy {};
  ASSERT_EQ(::lstat((dir / "song1.mid").c_str(), &copy), 0);
  EXPECT_TRUE(S_ISREG(copy.st_mode));
  EXPECT_EQ(copy.st_mode & 07777, c.copy) << std::oct << (copy.st_mode & 07777);
  if (c.throughLink) {
    struct stat target {};
    ASSERT_EQ(::stat((dir / "target.mid").c_str(), &target), 0);
    EXPECT_EQ(target.st_mode & 07777, 04777u);
    EXPECT_EQ(smf::readFile(dir / "target.mid"), lyricSong());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, KelvaroCopyModes,
                         ::testing::Values(ModeCase{"private", 0600, false, 0600},
                                           ModeCase{"groupReadable", 0640, false, 0640},
                                           ModeCase{"openToAll", 0666, false, 0644},
                                           ModeCase{"setuidAndSetgid", 06755, false, 0644},
                                           ModeCase{"readOnly", 0444, false, 0444},
                                           ModeCase{"overwriteThroughALink", 0600, true, 0600}),
                         [](const auto& instance) { return std::string(instance.param.name); });

#endif

}  // namespace
