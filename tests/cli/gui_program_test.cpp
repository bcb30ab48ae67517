// The console program finding the windows program in the Linux layout
// (bin/ and libexec/kelvaro/); built on Linux only.
#include "cli/gui_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/smf_builder.h"

namespace {

namespace fs = std::filesystem;
using kelvaro::GuiProgramPath;

void writeProgram(const fs::path& file, fs::perms permissions) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  fs::permissions(file, permissions);
}

constexpr fs::perms kExecutable = fs::perms::owner_all;
constexpr fs::perms kNotExecutable = fs::perms::owner_read | fs::perms::owner_write;

TEST(GuiProgram, InstalledLayoutIsFoundInLibexec) {
  smf::TempDir prefix;
  writeProgram(prefix / "libexec/kelvaro/kelvaro-gui", kExecutable);
  EXPECT_EQ(GuiProgramPath(prefix / "bin", "../libexec/kelvaro"),
            prefix / "libexec/kelvaro/kelvaro-gui");
}

TEST(GuiProgram, BuildTreeFindsItBeside) {
  smf::TempDir tree;
  writeProgram(tree / "bin/kelvaro-gui", kExecutable);
  EXPECT_EQ(GuiProgramPath(tree / "bin", "../libexec/kelvaro"), tree / "bin/kelvaro-gui");
}

TEST(GuiProgram, InstalledCopyWinsOverOneBeside) {
  smf::TempDir prefix;
  writeProgram(prefix / "bin/kelvaro-gui", kExecutable);
  writeProgram(prefix / "libexec/kelvaro/kelvaro-gui", kExecutable);
  EXPECT_EQ(GuiProgramPath(prefix / "bin", "../libexec/kelvaro"),
            prefix / "libexec/kelvaro/kelvaro-gui");
}

// A file that cannot run, or a folder of that name, is not the program: the
// one beside is tried, and its failure to start is reported by name.
TEST(GuiProgram, UnusableInstalledEntryFallsBackBeside) {
  smf::TempDir prefix;
  writeProgram(prefix / "libexec/kelvaro/kelvaro-gui", kNotExecutable);
  EXPECT_EQ(GuiProgramPath(prefix / "bin", "../libexec/kelvaro"), prefix / "bin/kelvaro-gui");

  smf::TempDir other;
  fs::create_directories(other / "libexec/kelvaro/kelvaro-gui");
  EXPECT_EQ(GuiProgramPath(other / "bin", "../libexec/kelvaro"), other / "bin/kelvaro-gui");
}

}  // namespace
