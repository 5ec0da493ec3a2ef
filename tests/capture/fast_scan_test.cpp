// The speed tricks under the capture rules against the plain rules they stand for, on
// random bytes of every value and on the edges of their word-at-a-time steps.
#include "capture/fast_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/capture_parser.h"
#include "capture_fixtures.h"
#include "platform/text_file.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

std::string RandomBytes(std::mt19937& random, std::size_t size, std::string_view alphabet = {}) {
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = alphabet.empty() ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
  return bytes;
}

// Words of 1 to 12 characters, cut from the line itself (so they are found, at every place
// and across every eight-byte step) or drawn apart (so they mostly are not), in lines up to
// the reader's 255 characters and a little beyond.
TEST(HasWord, EqualsFindOnRandomBytes) {
  std::mt19937 random(5);
  const std::string_view small = "SSeScto\x80\xff";  // false starts and high bytes
  int found = 0, missed = 0;
  for (int round = 0; round < 30000; ++round) {
    const std::string_view alphabet = round % 2 == 0 ? std::string_view{} : small;
    const std::string line = RandomBytes(random, random() % 270, alphabet);
    const std::size_t size = 1 + random() % 12;
    std::string word;
    if (round % 3 == 0 && line.size() >= size)
      word = line.substr(random() % (line.size() - size + 1), size);
    else
      word = RandomBytes(random, size, round % 3 == 1 ? small : std::string_view{});
    const bool expected = line.find(word) != std::string::npos;
    ASSERT_EQ(HasWord(line, word), expected) << '"' << line << "\" / \"" << word << '"';
    (expected ? found : missed) += 1;
  }
  EXPECT_GT(found, 10000);
  EXPECT_GT(missed, 10000);
  // The word at the very end, at each distance from the last eight-byte step.
  for (std::size_t size = 1; size <= 24; ++size) {
    const std::string line = std::string(size, 'x') + "Planet";
    EXPECT_TRUE(HasWord(line, "Planet")) << size;
    EXPECT_FALSE(HasWord(line.substr(0, line.size() - 1), "Planet")) << size;
  }
}

// When it answers, the quick reading answers as the rule; on random bytes in columns 8..11
// and around them, of lines of 8 to 20 characters.
TEST(UsualSectorNumber, AnswersAsTheRuleOrNotAtAll) {
  std::mt19937 random(9);
  const std::string_view near = "0123456789 +-$aF/:\x80\xb0\xb9\xa0";
  int answered = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string line = "Sector " + RandomBytes(random, 1 + random() % 13,
                                               round % 2 == 0 ? std::string_view{} : near);
    const int quick = UsualSectorNumber(line);
    if (quick == kNotUsual) continue;
    ++answered;
    ASSERT_EQ(quick, SectorNumber(line)) << '"' << line << '"';
  }
  EXPECT_GT(answered, 1000);
}

// It answers for every usual line: one run of one to four digits anywhere in columns 8..11,
// spaces around it, whatever follows column 11.
TEST(UsualSectorNumber, AnswersEveryRunOfDigitsAmongSpaces) {
  std::mt19937 random(13);
  for (std::size_t length = 1; length <= 4; ++length)
    for (std::size_t first = 0; first + length <= 4; ++first)
      for (int round = 0; round < 50; ++round) {
        std::string columns(4, ' ');
        for (std::size_t i = first; i < first + length; ++i)
          columns[i] = static_cast<char>('0' + random() % 10);
        for (const std::string& tail :
             {std::string(), std::string(" in space"), std::string("x")}) {
          const std::string line = "Sector " + columns + tail;
          const int quick = UsualSectorNumber(line);
          ASSERT_NE(quick, kNotUsual) << '"' << line << '"';
          EXPECT_EQ(quick, SectorNumber(line)) << '"' << line << '"';
        }
      }
  EXPECT_EQ(UsualSectorNumber("Sector 12"), kNotUsual);  // shorter than 11: the rule's
}

// What a walk over a log went through: the lines handed out for the keyword, the lines read
// after them, and at each settling how many lines the counter had been told of.
using Trace = std::vector<std::string>;

// After each line with the keyword, what the handler does: reads a line (-1), settles (0)
// or skips that many lines.
using Steps = std::vector<std::vector<int>>;

// The plain walk CountedLines stands for: every line read with ReadLine, the counter
// called before each read, each line tested with HasWord.
Trace PlainWalk(std::vector<std::string> lines, const Steps& steps) {
  test::ListLog log{std::move(lines)};
  std::size_t counted = 0, found = 0;
  Trace trace;
  const auto read = [&] {
    ++counted;
    return log.ReadLine();
  };
  while (!log.Eof()) {
    const std::string_view line = read();
    if (!HasWord(line, "Sector")) continue;
    trace.emplace_back("line " + std::string(line));
    for (const int step : steps[found++ % steps.size()]) {
      if (step < 0) trace.emplace_back("read " + std::string(read()));
      if (step == 0) trace.emplace_back("told " + std::to_string(counted));
      for (int i = 0; i < step; ++i) read();
    }
  }
  trace.emplace_back("told " + std::to_string(counted));
  return trace;
}

template <class CountLine>
Trace TrickWalk(TextFile& file, CountLine count, const std::size_t& told, const Steps& steps) {
  CountedLines<TextFile, CountLine> walk(file, count, "Sector");
  std::size_t found = 0;
  Trace trace;
  walk.ForEachLineWithKeyword([&](std::string_view line) {
    trace.emplace_back("line " + std::string(line));
    for (const int step : steps[found++ % steps.size()]) {
      if (step < 0) trace.emplace_back("read " + std::string(walk.Read()));
      if (step == 0) {
        walk.Settle();
        trace.emplace_back("told " + std::to_string(told));
      }
      if (step > 0) walk.Skip(static_cast<std::size_t>(step));
    }
  });
  walk.Settle();
  trace.emplace_back("told " + std::to_string(told));
  return trace;
}

// Random logs walked through a text file that marks its keyword, with a counter in bulk
// and one of a line at a time, in buffers of every size: the walk of reading every line.
TEST(CountedLines, WalksAsReadingEveryLine) {
  test::ScratchDir dir;
  std::mt19937 random(21);
  const std::string pieces[] = {"Sector 12",
                                "x Sector",
                                "Secto",
                                "",
                                std::string(260, 'S') + "ector",
                                "Port : Sol, 2",
                                "Planets : Terra",
                                "Warps to Sector(1, 2"};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines;
    for (int i = static_cast<int>(random() % 80); i > 0; --i) lines.push_back(pieces[random() % 8]);
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    const std::string name = dir.Write("log.txt", bytes);
    for (std::string& line : lines) line.resize(std::min<std::size_t>(line.size(), 255));
    Steps steps(1 + random() % 5);
    for (auto& after : steps)
      for (int i = static_cast<int>(random() % 4); i > 0; --i)
        after.push_back(static_cast<int>(random() % 7) - 1);

    const Trace expected = PlainWalk(lines, steps);
    const std::size_t buffer = 1 + random() % 64;
    SCOPED_TRACE("round " + std::to_string(round) + ", buffer " + std::to_string(buffer));
    std::size_t told = 0;
    TextFile bulk(buffer);
    bulk.Open(name);
    EXPECT_EQ(TrickWalk(
                  bulk, [&](std::size_t n = 1) { told += n; }, told, steps),
              expected);
    told = 0;
    TextFile single(buffer);
    single.Open(name);
    EXPECT_EQ(TrickWalk(
                  single, [&] { ++told; }, told, steps),
              expected);
  }
}

}  // namespace
}  // namespace quarnel
