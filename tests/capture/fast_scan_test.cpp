// The speed tricks under the capture rules against the plain rules they stand for, on
// random bytes of every value and on the edges of their word-at-a-time steps.
#include "capture/fast_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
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
    const std::optional<int> quick = UsualSectorNumber(line);
    if (!quick) continue;
    ++answered;
    ASSERT_EQ(*quick, SectorNumber(line)) << '"' << line << '"';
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
          const std::optional<int> quick = UsualSectorNumber(line);
          ASSERT_TRUE(quick.has_value()) << '"' << line << '"';
          EXPECT_EQ(*quick, SectorNumber(line)) << '"' << line << '"';
        }
      }
  EXPECT_FALSE(UsualSectorNumber("Sector 12").has_value());  // shorter than 11: the rule's
}

// The plain walk CountedLines stands for: every line read with ReadLine, the counter called
// before each read, each line tested with HasWord.
struct PlainWalk {
  test::ListLog log;
  std::size_t counted = 0;
  std::optional<std::string_view> NextLineWithKeyword(std::string_view word) {
    while (!log.Eof()) {
      ++counted;
      const std::string_view line = log.ReadLine();
      if (HasWord(line, word)) return line;
    }
    return std::nullopt;
  }
  std::string_view Read() {
    ++counted;
    return log.ReadLine();
  }
};

// Random walks over random logs, through a text file that marks its keyword with a counter
// in bulk and through a list of lines with a counter of one line at a time: the same lines
// handed out, and at every settling the counter told of every line passed.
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

    PlainWalk plain{test::ListLog{lines}};
    TextFile file(1 + random() % 64);
    file.Open(name);
    std::size_t told = 0;
    auto count = [&](std::size_t n = 1) { told += n; };
    CountedLines<TextFile, decltype(count)> walk(file, count, "Sector");
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(step));
      switch (random() % 4) {
        case 0: {
          const auto expected = plain.NextLineWithKeyword("Sector");
          const auto line = walk.NextLineWithKeyword();
          ASSERT_EQ(line, expected);
          break;
        }
        case 1:
          ASSERT_EQ(walk.Read(), plain.Read());
          break;
        case 2: {
          const std::size_t skipped = random() % 6;
          walk.Skip(skipped);
          for (std::size_t i = 0; i < skipped; ++i) plain.Read();
          break;
        }
        default:
          walk.Settle();
          ASSERT_EQ(told, plain.counted);
      }
    }
    walk.Settle();
    EXPECT_EQ(told, plain.counted);
  }
}

}  // namespace
}  // namespace quarnel
