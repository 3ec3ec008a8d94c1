#include "core/binfile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <span>
#include <vector>
#include <string>

#ifdef _WIN32
#include <random>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using prombin::ConversionError;
using prombin::SaveBinFile;
using prombin::SaveBinImage;
using prombin::SaveBinPieces;
using prombin::TBinImage;
using prombin::TItemList;
using prombin::TSaveOutcome;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The path a UTF-8 string names, whatever the system's own narrow encoding.
fs::path Utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

class SaveBinFileTest : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef _WIN32
    // No mkdtemp: a random name, taken only if it is new.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("prombin-save-" + std::to_string(random()));
      if (fs::create_directory(candidate)) dir_ = candidate;
    }
    ASSERT_FALSE(dir_.empty());
#else
    std::string pattern = (fs::temp_directory_path() / "prombin-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
#endif
  }
  void TearDown() override { fs::remove_all(dir_); }

  // UTF-8, as the window and the CLI pass it; the folder's own name is ASCII.
  std::string At(const std::string& name) const { return dir_.string() + '/' + name; }

  fs::path dir_;
};

const TItemList kGood = {"11AA22BB33CC44DD", "1A2B3C4D"};
const TItemList kFaulty = {"1A2B3C4D", "11AA22BB33CC44DD", "1234567G"};

TEST_F(SaveBinFileTest, WritesTheExactImageToANewFile) {
  const std::string path = At("rom.bin");
  EXPECT_EQ(SaveBinFile(path, kGood), TSaveOutcome::soSaved);
  EXPECT_EQ(ReadAll(path), "\x11\xAA\x22\xBB\x33\xCC\x44\xDD\x1A\x2B\x3C\x4D");
}

TEST_F(SaveBinFileTest, EmptyListGivesAnEmptyFile) {
  const std::string path = At("empty.bin");
  EXPECT_EQ(SaveBinFile(path, {}), TSaveOutcome::soSaved);
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(SaveBinFileTest, NonAsciiPathIsUsedAsItStands) {
  // UTF-8 in, the same name on disk (on Windows through UTF-16).
  for (const std::string name : {"mem\xC3\xB3ria.bin", "\xC3\xA9"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SaveBinFile(At(name), kGood), TSaveOutcome::soSaved);
    EXPECT_EQ(fs::file_size(Utf8Path(At(name))), 12u);
  }
  std::u8string names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
    names += entry.path().filename().u8string() + u8"|";
  EXPECT_TRUE(names == u8"mem\u00F3ria.bin|\u00E9|" || names == u8"\u00E9|mem\u00F3ria.bin|");
}

TEST_F(SaveBinFileTest, ExistingFileIsLeftUntouchedWhateverTheList) {
  for (const std::string name : {"old.bin", "velho-\xC3\xA9.bin"}) {
    SCOPED_TRACE(name);
    const std::string path = At(name);
    const fs::path onDisk = Utf8Path(path);
    const std::string original("\x01\x02\x03 original", 12);
    WriteText(onDisk, original);
    fs::last_write_time(onDisk, fs::file_time_type{} + std::chrono::hours(24 * 365 * 40));
    const auto stamp = fs::last_write_time(onDisk);

    for (const TItemList& items : {TItemList{}, kGood, kFaulty}) {
      EXPECT_EQ(SaveBinFile(path, items), TSaveOutcome::soExists);
    }
    EXPECT_EQ(ReadAll(onDisk), original);
    EXPECT_EQ(fs::last_write_time(onDisk), stamp);
  }
}

#ifndef _WIN32
// Links need privileges on Windows.
TEST_F(SaveBinFileTest, LinkToAFileCountsAsThatFile) {
  const std::string target = At("target.bin");
  WriteText(target, "keep");
  fs::create_symlink(target, At("link.bin"));
  EXPECT_EQ(SaveBinFile(At("link.bin"), kGood), TSaveOutcome::soExists);
  EXPECT_EQ(ReadAll(target), "keep");
}
#endif

TEST_F(SaveBinFileTest, NameThatCannotBecomeANewFileIsNotSaved) {
  fs::create_directory(At("folder"));
#ifndef _WIN32
  fs::create_symlink(At("folder"), At("link-to-folder"));
  fs::create_symlink(At("nowhere.bin"), At("dangling"));
#endif
  WriteText(At("plain"), "x");

  const std::string paths[] = {
      At("folder"),           // a directory does not count as a file, nor can it be written
      At("missing/rom.bin"),  // folder does not exist
      At("plain/rom.bin"),    // a regular file where a folder should be
      "",
#ifdef _WIN32
      At("a<b.bin"),          // a character Windows keeps out of names
      At("\xFF.bin"),          // not UTF-8: no wide name to give the system
#else
      At("link-to-folder"),   // neither does a link to one
      At("dangling"),         // a dangling link is not followed to create its target
      "/proc/prombin-probe.bin", // no one may create files here, root included
#endif
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(SaveBinFile(path, kGood), TSaveOutcome::soNotSaved);
  }
  EXPECT_TRUE(fs::is_directory(At("folder")));
  EXPECT_TRUE(fs::is_empty(At("folder")));
  EXPECT_EQ(ReadAll(At("plain")), "x");
#ifdef _WIN32
  // Nothing beside the two entries made above.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
#else
  EXPECT_FALSE(fs::exists(At("nowhere.bin")));
  EXPECT_TRUE(fs::is_symlink(At("dangling")));
#endif
}

TEST_F(SaveBinFileTest, FaultyItemThrowsAndCreatesNothing) {
  const std::string path = At("bad.bin");
  try {
    (void)SaveBinFile(path, kFaulty);
    ADD_FAILURE() << "no ConversionError";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"$7G\" is an invalid integer");
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST_F(SaveBinFileTest, BuiltImageIsSavedByTheSameRules) {
  const TBinImage image = {0x00, 0xFF, 0x1A};
  EXPECT_EQ(SaveBinImage(At("img.bin"), image), TSaveOutcome::soSaved);
  EXPECT_EQ(ReadAll(At("img.bin")), std::string("\x00\xFF\x1A", 3));
  EXPECT_EQ(SaveBinImage(At("img.bin"), {0x42}), TSaveOutcome::soExists);
  EXPECT_EQ(ReadAll(At("img.bin")), std::string("\x00\xFF\x1A", 3));
  EXPECT_EQ(SaveBinImage(At("missing/img.bin"), image), TSaveOutcome::soNotSaved);
#ifndef _WIN32
  fs::create_symlink(At("nowhere.bin"), At("dangling"));
  EXPECT_EQ(SaveBinImage(At("dangling"), image), TSaveOutcome::soNotSaved);
  EXPECT_FALSE(fs::exists(At("nowhere.bin")));
#endif
}

// Pieces join into the file; a source that fails part way leaves nothing.
TEST_F(SaveBinFileTest, PiecesAreSavedWholeOrNotAtAll) {
  const std::vector<TBinImage> pieces = {{0x01, 0x02}, {0x03}, {0xFF, 0x00, 0x1A}};
  std::size_t next = 0;
  const auto source = [&] {
    return next < pieces.size() ? std::span<const std::uint8_t>(pieces[next++])
                                : std::span<const std::uint8_t>();
  };
  EXPECT_EQ(SaveBinPieces(At("joined.bin"), source), TSaveOutcome::soSaved);
  EXPECT_EQ(ReadAll(At("joined.bin")), std::string("\x01\x02\x03\xFF\x00\x1A", 6));
  next = 0;
  EXPECT_EQ(SaveBinPieces(At("joined.bin"), source), TSaveOutcome::soExists);
  EXPECT_EQ(next, 0u); // nothing asked for
  EXPECT_EQ(SaveBinPieces(At("missing/joined.bin"), source), TSaveOutcome::soNotSaved);

  std::size_t given = 0;
  const auto failing = [&]() -> std::span<const std::uint8_t> {
    if (given++ == 2) throw std::bad_alloc();
    return pieces[0];
  };
  EXPECT_THROW((void)SaveBinPieces(At("cut.bin"), failing), std::bad_alloc);
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("cut.bin"))));
}

// A bare name has the working folder as its folder.
TEST_F(SaveBinFileTest, BareNameIsSavedInTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const TSaveOutcome outcome = SaveBinFile("bare.bin", kGood);
  fs::current_path(before);
  EXPECT_EQ(outcome, TSaveOutcome::soSaved);
  EXPECT_EQ(fs::file_size(At("bare.bin")), 12u);
}

#ifndef _WIN32
// The folder is flushed after the file, so the new name is on disk too. A
// folder that may be written but not read cannot be opened to flush it: the
// save is then refused like any other failed flush, and the file removed.
// Root reads every folder, so a child saves as nobody there. (POSIX only:
// fork, setuid and a folder's permission bits.)
TEST_F(SaveBinFileTest, FolderThatCannotBeFlushedMeansNotSaved) {
  const std::string drop = At("drop");
  fs::create_directory(drop);
  const auto writeOnly = fs::perms::owner_write | fs::perms::owner_exec |
                         fs::perms::others_write | fs::perms::others_exec;
  fs::permissions(drop, writeOnly);
  fs::permissions(dir_, fs::perms::others_exec, fs::perm_options::add);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(static_cast<int>(SaveBinFile(drop + "/rom.bin", kGood)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::permissions(drop, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(TSaveOutcome::soNotSaved));
  EXPECT_TRUE(fs::is_empty(drop));
}

// A write that stops part-way (here the file size limit) must not leave a
// truncated image that could be burnt as if it were whole. Windows has no
// per-process file size limit to stop it with.
TEST_F(SaveBinFileTest, WriteFailingPartWayLeavesNoFile) {
  const std::string path = At("big.bin");
  const TItemList items(1000, "0123456789ABCDEF"); // 8000 bytes

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    ::_exit(static_cast<int>(SaveBinFile(path, items)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(TSaveOutcome::soNotSaved));
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

  // The same list saves whole without the limit.
  EXPECT_EQ(SaveBinFile(path, items), TSaveOutcome::soSaved);
  EXPECT_EQ(fs::file_size(path), 8000u);
}
#endif

} // namespace
