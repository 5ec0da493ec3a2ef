// Where export writes, as a player or a script runs it: the files an answer may not
// replace are left byte for byte with their mode, devices and FIFOs are written into and
// stay what they were, a replaced file keeps its permission bits, and exports racing for
// one name all finish with one whole export under it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "run_quarnel.h"
#include "support/child_process.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::Complete;
using test::Entry;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A file that cannot be opened gives an empty text instead of an error. On a FIFO the open waits
// for a writer, and the reading goes on until the writer closes.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& name, const std::string& text) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a command can look at it.
  std::ofstream(name, std::ios::binary) << text;
}

// stat follows symbolic links, so a link reports the mode of its target. The type bits are
// included: callers mask with 07777 for permissions or use the S_IS macros.
unsigned ModeOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
  return st.st_mode;
}

struct OutputTest : ::testing::Test {
  OutputTest() {
    // Two entries make --db necessary and leave BETA.DAT as a database that belongs to the
    // catalogue but is not being read.
    test::WriteCatalogue({Entry("ALPHA", "Test game"), Entry("BETA", "Other")});
    SectorRecord one = Complete(2, "Sol");
    one.Warps = {2, 3, 0, 0, 0, 0, 0};
    test::WriteDatabase("ALPHA.DAT", {{1, one}});
    test::WriteDatabase("BETA.DAT");
  }

  test::Ran Export(const std::string& target, bool force = false) const {
    std::vector<std::string> args = {"--db", "ALPHA", "export", "--warps", "-o", target};
    if (force) args.push_back("--force");
    return test::RunQuarnel(dir.path(), args);
  }

  // The answer an export gives on standard output.
  std::string Expected() const {
    // The same command without -o, run when called, so file contents are compared with a real
    // answer and not with a fixed text.
    const test::Ran ran = test::RunQuarnel(dir.path(), {"--db", "ALPHA", "export", "--warps"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    return ran.out;
  }

  test::ScratchWorkDir dir;
};

TEST_F(OutputTest, FilesOfQuarnelAreNeverReplacedWithoutForce) {
  // Nothing but its length resembles a database, so this file tests the size rule alone.
  WriteText("other.bin", std::string(128000, 'x'));
  std::filesystem::create_symlink("ALPHA.DAT", "alpha-link.txt");
  // On a file system that tells capitals apart, this is another file than MapRef.Dat, and the name
  // alone must be enough to refuse it.
  WriteText("mapref.dat", "a catalogue elsewhere by its name");
  // Held by another program as a database writer holds its file.
  WriteText("locked.txt", "being written");
  // The lock belongs to a separate live process and lasts while that process keeps the file open,
  // so the export meets it as it would meet another program's.
  const test::LiveChild holder([] {
    const int fd = open("locked.txt", O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) test::ExitChild(1);
  });
  const struct {
    const char* target;
    int status;
    const char* message;
  } cases[] = {
      {"ALPHA.DAT", 1, "it is the database being read"},
      {"alpha-link.txt", 1, "it is the database being read"},
      {"./MapRef.Dat", 1, "it is a catalogue"},
      {"mapref.dat", 1, "it is a catalogue"},
      {"BETA.DAT", 1, "it is the database BETA.DAT of the catalogue"},
      {"other.bin", 1, "it has the size of a database (128,000 bytes)"},
      {"locked.txt", 33, "Runtime error 33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A known mode to compare with afterwards. For alpha-link.txt it lands on ALPHA.DAT, because
    // chmod follows the link.
    chmod(c.target, 0640);
    const std::string before = FileText(c.target);
    const test::Ran ran = Export(c.target);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, "");
    EXPECT_THAT(ran.err, StartsWith("quarnel: "));
    EXPECT_THAT(ran.err, HasSubstr(c.message));
    // One line only: a refused output is no usage error and carries no hint.
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_EQ(FileText(c.target), before);
    EXPECT_EQ(ModeOf(c.target) & 07777, 0640u);
  }
  EXPECT_TRUE(std::filesystem::is_symlink("alpha-link.txt"));

  // The size rule that refused this file in the loop gives way to --force.
  const test::Ran forced = Export("other.bin", /*force=*/true);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(FileText("other.bin"), Expected());
}

TEST_F(OutputTest, DevicesFifosAndStandardOutputReceiveTheBytesAndStayWhatTheyWere) {
  const test::Ran null = Export("/dev/null");
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));

  ASSERT_EQ(mkfifo("answer.fifo", 0600), 0);
  std::string received;
  // Started before the export because opening a FIFO for writing waits until someone reads it; on
  // one thread the test would block.
  std::thread reader([&received] { received = FileText("answer.fifo"); });
  const test::Ran fifo = Export("answer.fifo");
  // The text is complete, and may be read here, only once the reader has met the end of the FIFO
  // and its thread has ended.
  reader.join();
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(received, Expected());
  EXPECT_TRUE(S_ISFIFO(ModeOf("answer.fifo")));

  const test::Ran out = Export("-");
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, Expected());
  // The dash means standard output and must not also create a file of that name.
  EXPECT_FALSE(std::filesystem::exists("-"));

  std::filesystem::create_directory("folder");
  const test::Ran folder = Export("folder");
  EXPECT_EQ(folder.status, 5);
  EXPECT_EQ(folder.err, "quarnel: Runtime error 5: File access denied (folder)\n");
}

TEST_F(OutputTest, AReplacedFileKeepsItsModeAndALinkStaysALink) {
  WriteText("private.txt", "old");
  // With the usual umask of 022 a new file gets 0644. The modes 0600 and 0664 both differ from
  // that, so a replacement that forgot the old mode would show.
  chmod("private.txt", 0600);
  WriteText("shared.txt", "old");
  chmod("shared.txt", 0664);
  std::filesystem::create_symlink("shared.txt", "via-link.txt");
  // The second export goes through the link: shared.txt must get the new text while via-link.txt
  // remains a link.
  for (const char* target : {"private.txt", "via-link.txt"}) {
    const test::Ran ran = Export(target);
    EXPECT_EQ(ran.status, 0) << ran.err;
  }
  EXPECT_EQ(FileText("private.txt"), Expected());
  EXPECT_EQ(ModeOf("private.txt") & 07777, 0600u);
  EXPECT_EQ(FileText("shared.txt"), Expected());
  EXPECT_EQ(ModeOf("shared.txt") & 07777, 0664u);
  EXPECT_TRUE(std::filesystem::is_symlink("via-link.txt"));
}

TEST_F(OutputTest, ANameTooLongForATemporarysSuffixStillWorks) {
  // Common Linux file systems allow 255 bytes in a name, so 250 leaves only five for a suffix.
  const std::string name(250, 'n');
  const test::Ran created = Export(name);
  EXPECT_EQ(created.status, 0) << created.err;
  // The first export creates the file and this one replaces it, so both cases meet the long name.
  const test::Ran replaced = Export(name);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(FileText(name), Expected());
}

TEST_F(OutputTest, ManyExportsToOneNameAtOnceAllSucceedWithOneWholeExport) {
  constexpr int kRuns = 120;
  std::vector<std::unique_ptr<test::RunningQuarnel>> runs;
  // Starts the processes without waiting for any of them, so that they overlap; the waiting is
  // left to the loop after this one.
  for (int i = 0; i < kRuns; ++i) {
    // Every second one finds the file there, the others may find it missing.
    if (i == kRuns / 2) WriteText("team.txt", "old");
    runs.push_back(std::make_unique<test::RunningQuarnel>(
        dir.path(),
        std::vector<std::string>{"--db", "ALPHA", "export", "--warps", "-o", "team.txt"}));
  }
  for (auto& run : runs) {
    const test::Ran ran = run->Wait();
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
  }
  // The runs write the same answer, so it does not matter which finishes last, while a mixture, a
  // cut-off text or the word "old" would differ.
  EXPECT_EQ(FileText("team.txt"), Expected());
  EXPECT_EQ(test::DirectoryNames(),
            (std::vector<std::string>{"ALPHA.DAT", "BETA.DAT", "MapRef.Dat", "team.txt"}))
      << "no temporary left behind";
}

}  // namespace
}  // namespace quarnel
