#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_files.h"

namespace quarnel {
namespace {

using testing::ExpectRuntimeError;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Every line up to the end, checking that Eof() turns true exactly after the last one and
// that reads past the end then yield empty lines.
Lines ReadToEnd(TextFile& file) {
  Lines lines;
  while (!file.Eof()) {
    lines.emplace_back(file.ReadLine());
    if (lines.size() > 1000000) break;  // a broken Eof() must not hang the test
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.ReadLine(), "") << "read " << i << " past the end";
  }
  return lines;
}

Lines ReadFile(const std::string& name, std::size_t buffer_size, TextFile::Scan scan) {
  TextFile file(buffer_size, scan);
  file.Open(name);
  return ReadToEnd(file);
}

// Every test reads through each way of scanning this machine has: they must all give
// the same lines.
class TextFileTest : public ::testing::TestWithParam<TextFile::Scan> {
 protected:
  void SetUp() override {
    if (!TextFile::Supports(GetParam())) GTEST_SKIP() << "this machine cannot scan that way";
  }
};

std::string ScanName(const ::testing::TestParamInfo<TextFile::Scan>& info) {
  switch (info.param) {
    case TextFile::Scan::kBytes:
      return "Bytes";
    case TextFile::Scan::kSse2:
      return "Sse2";
    case TextFile::Scan::kAvx2:
      return "Avx2";
    case TextFile::Scan::kBest:
      break;
  }
  return "Best";
}

INSTANTIATE_TEST_SUITE_P(Scans, TextFileTest,
                         ::testing::Values(TextFile::Scan::kBytes, TextFile::Scan::kSse2,
                                           TextFile::Scan::kAvx2),
                         ScanName);

struct LineCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

const std::string k300(300, 'x');
const std::string k255(255, 'x');

const LineCase kLineCases[] = {
    {"empty file", "", {}},
    {"no line end at the end", "abc", {"abc"}},
    {"carriage returns", "a\rb\r", {"a", "b"}},
    {"CR LF pairs", "a\r\nb\r\n", {"a", "b"}},
    {"line feeds alone", "a\nb\n", {"a", "b"}},
    {"CR CR LF is one line end", "a\r\r\nb", {"a", "b"}},
    {"so are more CRs before an LF", "a\r\r\r\r\nb\r\r\n", {"a", "b"}},
    {"CRs without an LF end a line each", "a\r\rb\r\r\r", {"a", "", "b", "", ""}},
    {"an empty line of a CR LF log", "a\r\n\r\nb", {"a", "", "b"}},
    {"LF then CR are two ends", "a\n\rb", {"a", "", "b"}},
    {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
    {"only a line feed after a CR is skipped", "a\r\n\nb", {"a", "", "b"}},
    {"character 26 ends the file",
     "ab\x1a"
     "cd\r\nef",
     {"ab"}},
    {"character 26 first",
     "\x1a"
     "abc\r\n",
     {}},
    {"character 26 after a line end", "ab\r\n\x1a\r\ncd", {"ab"}},
    {"character 26 between CR and LF", "ab\r\x1a\n", {"ab"}},
    {"NUL bytes are characters",
     std::string("a\0b\r\n\0\r\n", 8),
     {std::string("a\0b", 3), std::string(1, '\0')}},
    {"other control bytes are characters", "\x01\t\x7f\xff\x07\r\n", {"\x01\t\x7f\xff\x07"}},
    {"a 300-character line keeps 255", k300 + "\r\nnext\r\n", {k255, "next"}},
    {"a 300-character last line without end", k300, {k255}},
    {"exactly 255 characters", k255 + "\r\nz", {k255, "z"}},
    {"256 characters", k255 + "y\r\nz", {k255, "z"}},
    {"long line ending in a CR alone", k300 + "\rz", {k255, "z"}},
    {"long line ending in an LF alone", k300 + "\nz", {k255, "z"}},
};

// Buffer sizes small enough to put every boundary of the cases above inside a line, on a
// CR, between a CR and its LF and on character 26; and the real size.
constexpr std::size_t kBufferSizes[] = {1, 2, 3, 4, 7, 256, TextFile::kDefaultBufferSize};

TEST_P(TextFileTest, LineRulesAtEveryBufferSize) {
  TempDir dir;
  for (const LineCase& c : kLineCases) {
    const std::string name = dir.Write("log.txt", c.bytes);
    for (std::size_t size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(size));
      EXPECT_EQ(ReadFile(name, size, GetParam()), c.lines);
    }
  }
}

// A straightforward reading of the rules to compare the buffered reader against.
Lines ReferenceLines(std::string data) {
  data = data.substr(0, data.find('\x1a'));
  Lines lines;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t j = i;
    while (j < data.size() && data[j] != '\r' && data[j] != '\n') ++j;
    lines.push_back(data.substr(i, std::min<std::size_t>(j - i, 255)));
    std::size_t crs = j;
    while (crs < data.size() && data[crs] == '\r') ++crs;
    if (crs < data.size() && data[crs] == '\n') j = crs;
    i = j + 1;
  }
  return lines;
}

TEST_P(TextFileTest, RandomFilesReadAsTheRulesSay) {
  TempDir dir;
  std::mt19937 random(1994);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0', '\x1a'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 700);
    const bool with_eof_mark = random() % 4 == 0;
    for (int i = 0; i < length; ++i) {
      // Long runs of letters now and then, so lines pass 255 characters, and of carriage
      // returns, so they cross the scan's blocks.
      const bool letters = random() % 50 == 0;
      const bool crs = random() % 60 == 0;
      for (int run = letters ? 260 : crs ? 70 : 1; run > 0; --run) {
        bytes += alphabet[random() % (with_eof_mark ? 8 : 7)];
        if (letters) bytes.back() = 'z';
        if (crs) bytes.back() = '\r';
      }
    }
    const std::string name = dir.Write("random.txt", bytes);
    // Buffers smaller than a scan block, of a few blocks, and the real size.
    const std::size_t sizes[] = {1 + random() % 9, 60 + random() % 140,
                                 TextFile::kDefaultBufferSize};
    for (std::size_t size : sizes) {
      SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(size));
      ASSERT_EQ(ReadFile(name, size, GetParam()), ReferenceLines(bytes));
    }
  }
}

// Lines passed with SkipLines are the lines ReadLine would have handed out: the reads
// between them give the same lines as reading every one, across buffers, CR LF pairs cut by
// a buffer's end, character 26 and the end of the file (past which SkipLines passes empty
// lines as ReadLine does).
TEST_P(TextFileTest, SkippedLinesAreTheLinesReadingWouldGive) {
  TempDir dir;
  std::mt19937 random(2024);
  const char alphabet[] = {'a', 'S', '\r', '\n', '\r', '\n', '\x1a'};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = static_cast<int>(random() % 400); i > 0; --i)
      bytes += alphabet[random() % (random() % 8 == 0 ? 7 : 6)];
    if (random() % 10 == 0) bytes.insert(random() % (bytes.size() + 1), std::string(300, 'z'));
    const std::string name = dir.Write("skip.txt", bytes);
    const Lines expected = ReferenceLines(bytes);
    for (std::size_t size : {std::size_t{1} + random() % 9, std::size_t{64} + random() % 100,
                             TextFile::kDefaultBufferSize}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(size));
      TextFile file(size, GetParam());
      file.Open(name);
      if (random() % 2 == 0) file.SetKeyword("S");
      std::size_t at = 0;  // the number of the next line, past the end too
      while (at < expected.size() + 3) {
        const std::size_t skip = random() % 4;
        file.SkipLines(skip);
        EXPECT_FALSE(file.LineHasKeyword());
        at += skip;
        const std::string line(file.ReadLine());
        ASSERT_EQ(line, at < expected.size() ? expected[at] : "") << "line " << at;
        ++at;
        EXPECT_EQ(file.Eof(), at >= expected.size());
      }
    }
  }
}

// The scan looks for character 26 a block of 64 bytes at a time, together with the line
// ends: it must end the file wherever in a block it stands, also on a line end's place.
TEST_P(TextFileTest, CharacterTwentySixInEveryPlaceOfTheBlocks) {
  TempDir dir;
  std::string text;
  for (int n = 0; text.size() < 200; ++n)
    text += "line " + std::to_string(n) + (n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\n" : "\r");
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string bytes = text;
    bytes[at] = '\x1a';
    const std::string name = dir.Write("log.txt", bytes);
    for (std::size_t size : {std::size_t{100}, TextFile::kDefaultBufferSize}) {
      SCOPED_TRACE("character 26 at " + std::to_string(at) + ", buffer " + std::to_string(size));
      ASSERT_EQ(ReadFile(name, size, GetParam()), ReferenceLines(bytes));
    }
  }
}

// What a fill leaves past the bytes it read stays in the buffer: a character 26 there, or
// a line end, from an earlier file, is no part of the file read now, though the scan's
// last block covers it.
TEST_P(TextFileTest, BytesLeftInTheBufferEndNothing) {
  TempDir dir;
  const std::string first = std::string(98, 'a') + "\r\n\x1a" + std::string(20, 'z') + "\n";
  const std::string later = std::string(70, 'c') + "\r\n" + std::string(6, 'd');
  ASSERT_LT(later.size(), first.find('\x1a'));
  for (std::size_t size : {std::size_t{128}, TextFile::kDefaultBufferSize}) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    TextFile file(size, GetParam());
    file.Open(dir.Write("first.txt", first));
    EXPECT_EQ(ReadToEnd(file), (Lines{std::string(98, 'a')}));
    file.Open(dir.Write("later.txt", later));
    EXPECT_EQ(ReadToEnd(file), (Lines{std::string(70, 'c'), std::string(6, 'd')}));
    file.Rewind();
    EXPECT_EQ(ReadToEnd(file), (Lines{std::string(70, 'c'), std::string(6, 'd')}));
  }
}

// A carriage return that ends the data read is a line end of its own, though an earlier
// file left a line feed right after it in the buffer; a line feed that comes first in the
// next fill is the rest of the pair.
TEST_P(TextFileTest, ACarriageReturnAtTheDataEndPairsWithNoLineFeedFromBefore) {
  TempDir dir;
  const std::string first = "aaaa\r\nzzzz\n\n\n";
  struct Case {
    std::string later;
    std::size_t buffer;
    Lines lines;
  };
  const Case cases[] = {
      {"bbbb\r", 128, {"bbbb"}},
      {"bbbb\r", 5, {"bbbb"}},
      {"bbbb\r\ncc", 5, {"bbbb", "cc"}},
      {"bbbb\r\rcc", 5, {"bbbb", "", "cc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.later) + ", buffer " + std::to_string(c.buffer));
    TextFile file(c.buffer, GetParam());
    file.Open(dir.Write("first.txt", first));
    ASSERT_EQ(file.ReadLine(), "aaaa");
    file.Open(dir.Write("later.txt", c.later));
    EXPECT_EQ(ReadToEnd(file), c.lines);
  }
}

// Each line with whether it holds the keyword, read to the end as ReadToEnd does.
using MarkedLines = std::vector<std::pair<std::string, bool>>;

MarkedLines ReadMarked(TextFile& file) {
  MarkedLines lines;
  while (!file.Eof()) {
    const std::string line(file.ReadLine());
    lines.emplace_back(line, file.LineHasKeyword());
    if (lines.size() > 1000000) break;
  }
  EXPECT_EQ(file.ReadLine(), "");
  EXPECT_FALSE(file.LineHasKeyword()) << "the empty line past the end";
  return lines;
}

// Reads with SkipLinesWithoutKeyword before every line: what it passes must be lines
// without the keyword, and the lines read must be the rest of a plain reading, in order.
void ExpectSkippingRead(TextFile& file, const MarkedLines& expected) {
  std::size_t next = 0;
  while (!file.Eof()) {
    const std::size_t passed = file.SkipLinesWithoutKeyword();
    for (std::size_t i = 0; i < passed; ++i, ++next) {
      ASSERT_LT(next, expected.size()) << "passed lines past the end";
      ASSERT_FALSE(expected[next].second) << "passed line " << next << ", which holds the word";
    }
    if (file.Eof()) break;
    ASSERT_LT(next, expected.size()) << "more lines than the file has";
    const std::string line(file.ReadLine());
    ASSERT_EQ(std::make_pair(line, file.LineHasKeyword()), expected[next]) << "line " << next;
    ++next;
  }
  EXPECT_EQ(next, expected.size());
  EXPECT_EQ(file.SkipLinesWithoutKeyword(), 0u) << "at the end";
  EXPECT_EQ(file.ReadLine(), "");
}

MarkedLines Marked(const Lines& lines, const std::string& word) {
  MarkedLines marked;
  for (const std::string& line : lines)
    marked.emplace_back(line, line.find(word) != std::string::npos);
  return marked;
}

struct KeywordCase {
  const char* what;
  std::string bytes;
  MarkedLines lines;
};

const std::string k249(249, 'x');

const KeywordCase kKeywordCases[] = {
    {"start, middle, end and none",
     "Sector 1\r\nWarping to Sector\r\nin Sector 9 now\nnothing here\r",
     {{"Sector 1", true},
      {"Warping to Sector", true},
      {"in Sector 9 now", true},
      {"nothing here", false}}},
    {"exact case only",
     "sector\rSECTOR\rSecto\rector\r",
     {{"sector", false}, {"SECTOR", false}, {"Secto", false}, {"ector", false}}},
    {"a line end inside the word",
     "Sec\r\ntor\nSecto\rr",
     {{"Sec", false}, {"tor", false}, {"Secto", false}, {"r", false}}},
    {"a false start before the word",
     "SSectoSector\r\nSectoSecto",
     {{"SSectoSector", true}, {"SectoSecto", false}}},
    {"twice in a line, then in the next",
     "Sector Sector\r\nSector\n\nSector",
     {{"Sector Sector", true}, {"Sector", true}, {"", false}, {"Sector", true}}},
    {"ending at character 255", k249 + "Sector\r\nx", {{k249 + "Sector", true}, {"x", false}}},
    {"cut by the 255th character",
     k249 + "xSector\r\nSector",
     {{k249 + "xSecto", false}, {"Sector", true}}},
    {"only after the 255th character",
     k300 + "Sector\r\nx\r\nSector",
     {{k255, false}, {"x", false}, {"Sector", true}}},
    {"before character 26, and after it", "a Sector\x1a Sector\r\n", {{"a Sector", true}}},
    {"the word itself ends the file", "xx\r\nSector", {{"xx", false}, {"Sector", true}}},
};

TEST_P(TextFileTest, KeywordIsFoundWithinTheKeptLineAtEveryBufferSize) {
  TempDir dir;
  for (const KeywordCase& c : kKeywordCases) {
    const std::string name = dir.Write("log.txt", c.bytes);
    for (std::size_t size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(size));
      TextFile file(size, GetParam());
      file.SetKeyword("Sector");
      file.Open(name);
      EXPECT_EQ(ReadMarked(file), c.lines);
    }
  }
}

TEST_P(TextFileTest, SkippingLinesKeepsTheLineRulesAtEveryBufferSize) {
  TempDir dir;
  for (std::size_t size : kBufferSizes) {
    for (const LineCase& c : kLineCases) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(size));
      TextFile file(size, GetParam());
      file.SetKeyword("b");
      file.Open(dir.Write("log.txt", c.bytes));
      ExpectSkippingRead(file, Marked(c.lines, "b"));
    }
    for (const KeywordCase& c : kKeywordCases) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(size));
      TextFile file(size, GetParam());
      file.SetKeyword("Sector");
      file.Open(dir.Write("log.txt", c.bytes));
      ExpectSkippingRead(file, c.lines);
    }
  }
}

TEST_P(TextFileTest, SkippingPassesEveryLineBeforeTheKeywordAtOnce) {
  TempDir dir;
  TextFile file(TextFile::kDefaultBufferSize, GetParam());
  file.Open(dir.Write("log.txt", "a\r\nb\nc\rSector 1\r\nd\r\n\r\n\n\rx Sector\ny\r\nz"));
  EXPECT_EQ(file.SkipLinesWithoutKeyword(), 0u) << "no keyword yet";
  file.SetKeyword("Sector");
  EXPECT_EQ(file.SkipLinesWithoutKeyword(), 3u);
  EXPECT_EQ(file.ReadLine(), "Sector 1");
  EXPECT_EQ(file.SkipLinesWithoutKeyword(), 4u) << "d, and three empty lines";
  EXPECT_EQ(file.SkipLinesWithoutKeyword(), 0u) << "the keyword's line is next";
  EXPECT_EQ(file.ReadLine(), "x Sector");
  EXPECT_TRUE(file.LineHasKeyword());
  // Without the keyword in the rest of the buffer, the last line (no line end yet) stays.
  EXPECT_EQ(file.SkipLinesWithoutKeyword(), 1u);
  EXPECT_EQ(file.ReadLine(), "z");
  EXPECT_TRUE(file.Eof());
}

TEST_P(TextFileTest, RandomFilesMarkTheLinesThatHoldTheKeyword) {
  TempDir dir;
  std::mt19937 random(2718);
  const std::string words[] = {"Sector", "Sect", "or", "S", "\r", "\n", "\r\n", "x", "\x1a"};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int pieces = static_cast<int>(random() % 300);
    for (int i = 0; i < pieces; ++i) {
      if (random() % 40 == 0) bytes += std::string(200 + random() % 100, 'y');
      bytes += words[random() % (round % 3 == 0 ? 9 : 8)];
    }
    const std::string name = dir.Write("random.txt", bytes);
    // Buffers smaller than the word, about one scan block, and the real size.
    const std::size_t sizes[] = {1 + random() % 9, 60 + random() % 10,
                                 TextFile::kDefaultBufferSize};
    for (std::size_t size : sizes) {
      SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(size));
      TextFile file(size, GetParam());
      file.Open(name);
      file.SetKeyword("Sector");
      const MarkedLines expected = Marked(ReferenceLines(bytes), "Sector");
      ASSERT_EQ(ReadMarked(file), expected);
      file.Rewind();
      ExpectSkippingRead(file, expected);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST_P(TextFileTest, KeywordCanChangeBetweenLines) {
  TempDir dir;
  // Changed inside the buffer (the real size) and across refills (3 bytes).
  for (std::size_t size : {std::size_t{3}, TextFile::kDefaultBufferSize}) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    TextFile file(size, GetParam());
    file.Open(dir.Write("log.txt", "Port 1\r\nSector 2\r\nPort 3\r\nSector 4\r\nPlanet"));
    file.ReadLine();
    EXPECT_FALSE(file.LineHasKeyword()) << "no keyword yet";
    file.SetKeyword("Sector");
    EXPECT_EQ(file.ReadLine(), "Sector 2");
    EXPECT_TRUE(file.LineHasKeyword());
    file.SetKeyword("Port");
    EXPECT_FALSE(file.LineHasKeyword()) << "a new keyword forgets the last line's mark";
    EXPECT_EQ(file.ReadLine(), "Port 3");
    EXPECT_TRUE(file.LineHasKeyword());
    file.SetKeyword("");
    EXPECT_EQ(file.ReadLine(), "Sector 4");
    EXPECT_FALSE(file.LineHasKeyword());
    // One character, and a word longer than any kept line.
    file.SetKeyword("t");
    EXPECT_EQ(file.ReadLine(), "Planet");
    EXPECT_TRUE(file.LineHasKeyword());
    file.Rewind();
    file.SetKeyword(std::string(300, 'x'));
    file.Close();
    file.Open(dir.Write("long.txt", std::string(600, 'x')));
    EXPECT_EQ(file.ReadLine(), k255);
    EXPECT_FALSE(file.LineHasKeyword());
    // The keyword stays through Rewind and another Open.
    file.SetKeyword("Sector");
    file.Open(dir.File("log.txt"));
    EXPECT_EQ(ReadMarked(file), (MarkedLines{{"Port 1", false},
                                             {"Sector 2", true},
                                             {"Port 3", false},
                                             {"Sector 4", true},
                                             {"Planet", false}}));
    file.Rewind();
    EXPECT_EQ(file.ReadLine(), "Port 1");
    EXPECT_EQ(file.ReadLine(), "Sector 2");
    EXPECT_TRUE(file.LineHasKeyword());
  }
}

// The scans look a word's length ahead of every byte: a word as long as a kept line must
// find it (or miss it) without reading past the buffer, at every buffer size.
TEST_P(TextFileTest, AKeywordAsLongAsAKeptLine) {
  TempDir dir;
  const std::string word = "<" + std::string(253, 'w') + ">";
  ASSERT_EQ(word.size(), TextFile::kMaxLine);
  const std::string bytes = word + "\r\nx" + word + "\n" + std::string(300, 'w') + "\r\n" + word;
  const std::string name = dir.Write("log.txt", bytes);
  for (std::size_t size : kBufferSizes) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    TextFile file(size, GetParam());
    file.SetKeyword(word);
    file.Open(name);
    EXPECT_EQ(ReadMarked(file), (MarkedLines{{word, true},
                                             {"x" + word.substr(0, 254), false},
                                             {std::string(255, 'w'), false},
                                             {word, true}}));
  }
}

TEST_P(TextFileTest, ALogLargerThanTheBufferReadsWhole) {
  TempDir dir;
  std::string bytes;
  Lines expected;
  for (int n = 1; bytes.size() < 3 * TextFile::kDefaultBufferSize / 2; ++n) {
    expected.push_back("Sector  : " + std::to_string(n) + " in The Sphere");
    bytes += expected.back() + (n % 3 == 0 ? "\n" : "\r\n");
  }
  EXPECT_EQ(ReadFile(dir.Write("big.txt", bytes), TextFile::kDefaultBufferSize, GetParam()),
            expected);
}

TEST_P(TextFileTest, EofDoesNotConsumeAndRewindStartsAgain) {
  TempDir dir;
  TextFile file(2, GetParam());
  file.Open(dir.Write("log.txt", "one\r\ntwo\r\nthree"));
  EXPECT_FALSE(file.Eof());
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadLine(), "one");
  EXPECT_EQ(file.ReadLine(), "two");
  file.Rewind();
  EXPECT_EQ(ReadToEnd(file), (Lines{"one", "two", "three"}));
  file.Rewind();
  EXPECT_EQ(file.ReadLine(), "one");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // Opening again (another file or the same one) starts from its first line.
  file.Open(dir.Write("other.txt", "x\ny"));
  EXPECT_EQ(ReadToEnd(file), (Lines{"x", "y"}));
}

// The share read that a progress report shows: after each line, the bytes up to its end,
// at any buffer size, and back to 0 after Rewind.
TEST(TextFileOpenTest, BytesReadFollowsTheLinesAtEveryBufferSize) {
  TempDir dir;
  const std::string bytes = "one\r\ntwo\nthree\rfour";
  const std::string name = dir.Write("log.txt", bytes);
  const std::size_t ends[] = {5, 9, 15, 19};  // after the line end of each line
  for (std::size_t buffer = 1; buffer <= 24; ++buffer) {
    TextFile file(buffer);
    file.Open(name);
    EXPECT_EQ(file.Size(), bytes.size());
    EXPECT_EQ(file.BytesRead(), 0u);
    for (const std::size_t end : ends) {
      file.ReadLine();
      // A CR LF pair may leave its line feed for the next read at the buffer's edge.
      EXPECT_GE(file.BytesRead(), end - 1) << "buffer " << buffer;
      EXPECT_LE(file.BytesRead(), end) << "buffer " << buffer;
    }
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.BytesRead(), bytes.size()) << "buffer " << buffer;
    file.Rewind();
    EXPECT_EQ(file.BytesRead(), 0u);
  }
}

TEST_P(TextFileTest, OpenFailuresAndAClosedFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("SUB"));
  TextFile file(TextFile::kDefaultBufferSize, GetParam());
  ExpectRuntimeError(2, dir.File("missing.log"), [&] { file.Open(dir.File("missing.log")); });
  ExpectRuntimeError(5, dir.File("SUB"), [&] { file.Open(dir.File("SUB")); });
  EXPECT_FALSE(file.IsOpen());
  ExpectRuntimeError(103, dir.File("SUB"), [&] { file.ReadLine(); });
  ExpectRuntimeError(103, dir.File("SUB"), [&] { file.Eof(); });
  ExpectRuntimeError(103, dir.File("SUB"), [&] { file.SkipLinesWithoutKeyword(); });
  ExpectRuntimeError(103, dir.File("SUB"), [&] { file.Close(); });
}

// Only a regular file is a log; anything else put in a log's place is refused at once, as a
// file that cannot be read, and never waited on.
TEST(TextFileOpenTest, WhatIsNoRegularFileIsRefused) {
  TempDir dir;
  const std::string fifo = dir.File("game.log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // a writer that never writes
  ASSERT_GE(writer, 0);
  TextFile file;
  for (const std::string& name : {fifo, std::string("/dev/null")}) {
    ExpectRuntimeError(5, name, [&] { file.Open(name); });
    EXPECT_FALSE(file.IsOpen()) << name;
  }
  close(writer);
}

TEST(TextFileOpenTest, AFifoWithoutWriterIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("game.log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  TextFile file;
  ExpectRuntimeError(5, fifo, [&] { file.Open(fifo); });
}

// Each way the machine offers can be asked for; the best is one of them.
TEST(TextFileScan, TheBestWayIsOneTheMachineSupports) {
  EXPECT_TRUE(TextFile::Supports(TextFile::Scan::kBytes));
  const TextFile best;
  EXPECT_NE(best.scan(), TextFile::Scan::kBest);
  EXPECT_TRUE(TextFile::Supports(best.scan()));
  if (TextFile::Supports(TextFile::Scan::kAvx2)) {
    EXPECT_EQ(best.scan(), TextFile::Scan::kAvx2);
  }
  for (TextFile::Scan scan :
       {TextFile::Scan::kBytes, TextFile::Scan::kSse2, TextFile::Scan::kAvx2}) {
    if (TextFile::Supports(scan)) {
      EXPECT_EQ(TextFile(16, scan).scan(), scan);
    } else {
      EXPECT_THROW(TextFile(16, scan), std::invalid_argument);
    }
  }
}

}  // namespace
}  // namespace quarnel
