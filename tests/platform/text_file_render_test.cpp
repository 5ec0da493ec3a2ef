// A capture with terminal control read as the screen showed it: the rows of an 80-column
// terminal, from the line that holds the first escape or backspace on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "test_files.h"

namespace quarnel {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// Hands back the lines up to the end of the file. The loop also stops at 10000 lines, so a reader
// that never reaches its end fails the checks below instead of hanging the test.
Lines ReadAll(const std::string& name, std::size_t buffer, TextFile::Scan scan) {
  TextFile file(buffer, scan);
  file.Open(name);
  Lines lines;
  while (!file.Eof() && lines.size() < 10000) lines.emplace_back(file.ReadLine());
  // One read past the end must give an empty line and leave Eof() true. EXPECT rather than ASSERT
  // is needed here, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(file.ReadLine(), "");
  EXPECT_TRUE(file.Eof());
  return lines;
}

struct RenderCase {
  const char* what;
  // A std::string built from a literal stops at the first NUL, so a case that needs one joins it
  // on as std::string(1, '\0').
  std::string bytes;
  Lines lines;
};

// Exactly one full row. It must stand above the table, which copies it: objects in one source file
// are initialized in the order they are defined.
const std::string k80(80, 'x');

// Many cases open with ESC[0m only to have their first line rendered. For example, after "abcdef"
// the cursor is in column 7; ESC[3D takes it back to column 4, ESC[1K blanks columns 1 to 4, and z
// lands in column 4, giving "   zef". Literals are split after some hex escapes because the
// compiler would take a following c or d as another hex digit.
const RenderCase kRenderCases[] = {
    {"colours take no columns", "\x1b[1;32mSector\x1b[0m 123\r\n", {"Sector 123"}},
    {"CR ESC[0m LF ends one line", "abc\r\x1b[0m\ndef\r\x1b[0m\n", {"abc", "def"}},
    {"CR CR LF ends one line", "\x1b[0ma\r\r\nb\r\r\n", {"a", "b"}},
    {"an empty line", "\x1b[0ma\r\n\r\nb\r\n", {"a", "", "b"}},
    {"cursor forward over spaces", "\x1b[0mSector\x1b[1C123\x1b[2Cx\r\n", {"Sector 123  x"}},
    {"a carriage return overwrites", "\x1b[0mxxxxxxxxxx\rSector 1\r\n", {"Sector 1xx"}},
    {"backspaces over a typo", "Sectpr\b\bor 5\r\n", {"Sector 5"}},
    {"tabs to multiples of 8", "\x1b[0ma\tb\tc\r\n", {"a       b       c"}},
    {"cells only moved over end no row", "\x1b[0mPort 2\x1b[5C\t\r\n", {"Port 2"}},
    {"erase to the end of the line", "\x1b[0mabcdef\x1b[3D\x1b[K\r\n", {"abc"}},
    {"erase to the start of the line", "\x1b[0mabcdef\x1b[3D\x1b[1Kz\r\n", {"   zef"}},
    {"erase the whole line", "\x1b[0mabc\x1b[2Kd\r\n", {"   d"}},
    {"erase characters", "\x1b[0mabcdef\r\x1b[2C\x1b[2X\r\n", {"ab  ef"}},
    {"column absolute", "\x1b[0mab\x1b[10Gc\x1b[3`d\r\n", {"abd      c"}},
    {"80 characters and CR LF make one row", k80 + "\x1b[0m\r\n" + "next\r\n", {k80, "next"}},
    {"the 81st character wraps", "\x1b[0m" + k80 + "yz\r\n", {k80, "yz"}},
    {"a line feed ends a wrapped row once", "\x1b[0m" + k80 + "\n", {k80}},
    {"backspace from the last column", "\x1b[0m" + k80 + "\bA\r\n", {k80.substr(0, 78) + "Ax"}},
    {"vertical moves end the row, the column kept",
     "\x1b[0ma\x1b[Ab\x0b"
     "c\x0c"
     "d\x1b"
     "De\x1b"
     "Ef\x1bMg\r\n",
     {"a", " b", "  c", "   d", "    e", "f", " g"}},
    {"a cursor position on the same row moves along it",
     "\x1b[5;1Habc\x1b[5;10Hx\x1b[6;1Hy\r\n",
     {"abc      x", "y"}},
    {"moves over an empty row make no lines",
     "\x1b[0mabc\x1b[2J\x1b[H\x1b[B\x1b[Adef\r\n",
     {"abc", "def"}},
    {"strings take no columns",
     "\x1b]0;Sector 9\x07"
     "a\x1b]2;x\x1b\\b\x1bP1$rSector\x1b\\c\x1bXs\x1b\\d\x1b^p\x1b\\e\x1b_Sector\x07f\x1b\\g\r\n",
     {"abcdeg"}},
    {"other controls take no columns",
     "\x1b[0ma\x07"
     "b" +
         std::string(1, '\0') + "c\x0e\x0f\x01" + "d\r\n",
     {"abcd"}},
    {"127 and 128..255 are characters",
     "\x1b[0m\x7f\xb3\xdb\x9b"
     "1m\r\n",
     {"\x7f\xb3\xdb\x9b"
      "1m"}},
    {"private modes and many parameters move nothing",
     "\x1b[?25la\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20mb\x1b[>c\r\n",
     {"ab"}},
    {"character 26 ends the log",
     "\x1b[0mab\x1a"
     "cd\r\n",
     {"ab"}},
    {"character 26 inside a sequence",
     "\x1b[0mab\x1b[3\x1a"
     "1mcd\r\n",
     {"ab"}},
    {"the last row without a line end", "\x1b[0mabc", {"abc"}},
    {"colours after the last line end", "abc\r\n\x1b[0m", {"abc"}},
    {"a log without line feeds ends its lines at CRs", "\x1b[0ma\rb\r\rc\r", {"a", "b", "", "c"}},
    {"lines before the first control keep the plain rules",
     "x\ry\r\n\x1b[0mz\rw\r\n",
     {"x", "y", "w"}},
    {"rendering starts with the line that holds the control",
     "plain\r\nab\x1b[31mc\r\n",
     {"plain", "abc"}},
    {"a line feed alone starts column 1", "a\x1b[0m\nb\n", {"a", "b"}},
};

// With size 1 no sequence, and no CR LF pair, is ever whole in the buffer, so what is known of it
// must carry over from one fill to the next.
constexpr std::size_t kBufferSizes[] = {1, 2, 3, 5, 8, 64, TextFile::kDefaultBufferSize};

// Every buffer size puts the buffer's edge inside an escape sequence somewhere.
TEST(TextFileRendering, RowsAsTheScreenShowedThemAtEveryBufferSize) {
  TempDir dir;
  // kBest stands for a way this machine supports, so no case has to be skipped.
  for (const RenderCase& c : kRenderCases) {
    const std::string name = dir.Write("raw.log", c.bytes);
    for (TextFile::Scan scan : {TextFile::Scan::kBytes, TextFile::Scan::kBest})
      for (std::size_t size : kBufferSizes) {
        SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(size));
        EXPECT_EQ(ReadAll(name, size, scan), c.lines);
      }
  }
}

TEST(TextFileRendering, RenderedRowsMarkTheKeywordAndSkipAsReadingDoes) {
  TempDir dir;
  const std::string name = dir.Write(
      "raw.log", "one\r\n\x1b[32mSec\x1b[0mtor 1\r\nSector 2\r\nthree\r\n\x1b[1mSector\r\n");
  TextFile file;
  file.Open(name);
  file.SetKeyword("Sector");
  EXPECT_EQ(file.ReadLine(), "one");
  // The next line's escape may already be in the buffer, but the mode changes only with the line
  // that holds it.
  EXPECT_FALSE(file.Rendering());
  EXPECT_EQ(file.ReadLine(), "Sector 1");
  EXPECT_TRUE(file.Rendering());
  EXPECT_TRUE(file.LineHasKeyword()) << "the word is found in the row, not in the bytes";
  // Passes "Sector 2" and "three". The first holds the keyword, yet a skipped line leaves no mark.
  file.SkipLines(2);
  EXPECT_FALSE(file.LineHasKeyword());
  EXPECT_EQ(file.ReadLine(), "Sector");
  EXPECT_TRUE(file.LineHasKeyword());
  EXPECT_TRUE(file.Eof());
  // The count is of bytes in the file, escapes and line ends included, not of characters in the
  // rows.
  EXPECT_EQ(file.BytesRead(), file.Size());

  file.Rewind();
  EXPECT_FALSE(file.Rendering()) << "a new reading starts with the plain rules";
  EXPECT_EQ(file.ReadLine(), "one");
}

// The rows never pass 80 columns, whatever the bytes: random bytes with escape sequences
// read at several buffer sizes give the same rows.
TEST(TextFileRendering, RandomStreamsGiveTheSameRowsAtEveryBufferSize) {
  TempDir dir;
  std::mt19937 random(2027);
  // Fragments rather than whole sequences, so that chance joins them into complete, broken and
  // unended ones. Character 26 is left out, as it would end the file early.
  const std::string pieces[] = {"\x1b[", "\x1b]", "\x1bP", "\x1b",   ";",    "1",      "38",
                                "m",     "C",     "K",     "H",      "\x07", "\x1b\\", "\r",
                                "\n",    "\b",    "\t",    "Sector", " ",    "x",      "\x9b",
                                "\x0c",  "?",     "\x18",  "D"};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = static_cast<int>(random() % 300); i > 0; --i)
      bytes += pieces[random() % std::size(pieces)];
    // The + 1 allows a place at the very end and keeps the modulus from being 0 when bytes is
    // empty. The run is longer than two rows, so on a rendered row it has to wrap.
    if (random() % 8 == 0) bytes.insert(random() % (bytes.size() + 1), std::string(200, 'w'));
    const std::string name = dir.Write("random.log", bytes);
    // This reading is only the yardstick for the others: agreement shows that buffer size and scan
    // do not matter, while the table of cases above checks the rows themselves.
    const Lines whole = ReadAll(name, TextFile::kDefaultBufferSize, TextFile::Scan::kBest);
    // The limit is 255, not 80, because lines before the first escape or backspace are still plain
    // lines, kept to 255 characters.
    for (const std::string& line : whole) ASSERT_LE(line.size(), 255u);
    // One size from 1 to 9, which cuts most sequences, and one from 64 to 127.
    for (std::size_t size : {std::size_t{1} + random() % 9, std::size_t{64} + random() % 64}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(size));
      ASSERT_EQ(ReadAll(name, size, TextFile::Scan::kBytes), whole);
    }
  }
}

}  // namespace
}  // namespace quarnel
