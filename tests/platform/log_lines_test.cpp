// The lines of a log fed in chunks cut anywhere are the lines the text file reader gives
// for the same bytes; lines held back wait for the rest; an unfinished line stays small.
#include "platform/log_lines.h"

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

Lines TextFileLines(const TempDir& dir, const std::string& bytes) {
  TextFile file;
  file.Open(dir.Write("log.txt", bytes));
  Lines lines;
  while (!file.Eof()) lines.emplace_back(file.ReadLine());
  return lines;
}

// Fed in chunks of `chunk` bytes, reading what Eof lets through after each, then Finished.
Lines FedLines(const std::string& bytes, std::size_t chunk, std::size_t hold_back = 0) {
  LogLines log(hold_back);
  Lines lines;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    log.Feed(std::string_view(bytes).substr(at, chunk));
    while (!log.Eof()) lines.emplace_back(log.ReadLine());
  }
  log.Finish();
  while (!log.Eof()) lines.emplace_back(log.ReadLine());
  EXPECT_EQ(log.ReadLine(), "") << "past the end";
  EXPECT_EQ(log.BytesFed(), bytes.size());
  return lines;
}

TEST(LogLinesTest, ChunksCutAnywhereGiveTheTextFilesLines) {
  TempDir dir;
  const std::string k300(300, 'x');
  const std::string cases[] = {
      "",
      "abc",
      "Sector  : 1 in The Federation.\r\nPorts   : Sol, Class 0 (Special)\r\n",
      "a\r\r\nb\n\rc\r\n\nd\r",  // every kind of line end, and empty lines between them
      "ab\r\x1a\n",              // character 26 between a CR and its LF
      "ab\x1a"
      "cd\r\nef",  // what follows character 26 is no part of the log
      k300 + "\r\nnext\r\n" + k300,
      "a\r\r\r\nb\r\r\r",  // carriage returns before a line feed are one line end with it
      // Raw captures, from the line that holds the first terminal control on.
      "plain\r\n\x1b[1;33mSector 1\x1b[0m\r\x1b[0m\nPort\x1b[1C: x\r\n",
      "typo\x08\x08po\r\nab\tc\r\n" + std::string(100, 'w') + "\r\n",
      "one\r\rtwo\x1b[0m\r\nthree",       // control after a run of carriage returns
      k300 + "\x1b[31m" + k300 + "\r\n",  // control late in a long line
      "\x1b[0mno line feed\rat all\r",
      "esc\x1b[1;\x1a and the end",
  };
  for (const std::string& bytes : cases) {
    const Lines expected = TextFileLines(dir, bytes);
    for (const std::size_t chunk : {1u, 2u, 3u, 7u, 64u, 4096u}) {
      SCOPED_TRACE(::testing::PrintToString(bytes) + ", chunks of " + std::to_string(chunk));
      EXPECT_EQ(FedLines(bytes, chunk), expected);
      EXPECT_EQ(FedLines(bytes, chunk, 7), expected) << "held back, then finished";
    }
  }
}

TEST(LogLinesTest, RandomLogsInRandomChunksGiveTheTextFilesLines) {
  TempDir dir;
  std::mt19937 random(23);
  // Character 26 last, terminal control before it: in some logs, not in others.
  const char alphabet[] = {'a', 'S', '\r', '\n', '\r',   '\n',   '\0', '[',
                           '1', ';', 'm',  'C',  '\x1b', '\x08', '\t', '\x1a'};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 900);
    const std::size_t letters = (random() % 2 == 0 ? 12 : 15) + (random() % 4 == 0 ? 1 : 0);
    for (int i = 0; i < length; ++i) {
      const bool long_run = random() % 60 == 0;  // past the 255 characters a line keeps
      bytes.append(long_run ? 270 : 1, alphabet[random() % letters]);
    }
    const Lines expected = TextFileLines(dir, bytes);
    const std::size_t chunk = 1 + random() % 40;
    SCOPED_TRACE("round " + std::to_string(round) + ", chunks of " + std::to_string(chunk));
    ASSERT_EQ(FedLines(bytes, chunk, random() % 9), expected);
  }
}

TEST(LogLinesTest, LinesHeldBackWaitForMoreOrTheEnd) {
  LogLines log(2);
  log.Feed("one\r\ntwo\r\nthr");
  EXPECT_TRUE(log.Eof()) << "two whole lines, both held back";
  EXPECT_EQ(log.Waiting(), 2u);
  EXPECT_EQ(log.Unfinished(), "thr");
  log.Feed("ee\r");
  ASSERT_FALSE(log.Eof());
  EXPECT_EQ(log.ReadLine(), "one");
  EXPECT_TRUE(log.Eof());
  // A reader in the middle of a display reads on past Eof into what is held back.
  EXPECT_EQ(log.ReadLine(), "two");
  EXPECT_EQ(log.ReadLine(), "three");
  EXPECT_EQ(log.ReadLine(), "");
  // The line feed of the carriage return at the last chunk's end is no empty line.
  log.Feed("\nfour\r\nfive");
  log.Finish();
  EXPECT_EQ(log.ReadLine(), "four");
  EXPECT_EQ(log.ReadLine(), "five");
  EXPECT_TRUE(log.Eof());
}

TEST(LogLinesTest, AnUnfinishedLineKeepsNoMoreThanALine) {
  LogLines log;
  for (int i = 0; i < 1000; ++i) log.Feed(std::string(1000, 'z'));
  EXPECT_EQ(log.Unfinished(), std::string(LogLines::kMaxLine, 'z'));
  EXPECT_EQ(log.BytesFed(), 1000u * 1000u);
  log.Feed("\n");
  EXPECT_EQ(log.ReadLine(), std::string(LogLines::kMaxLine, 'z'));
}

TEST(LogLinesTest, ResetStartsALogOver) {
  LogLines log(7);
  log.Feed("old\r\nend\x1a more");
  EXPECT_TRUE(log.Ended());
  EXPECT_FALSE(log.Eof()) << "nothing held back past the log's end";
  EXPECT_EQ(log.ReadLine(), "old");
  log.Reset();
  EXPECT_FALSE(log.Ended());
  EXPECT_TRUE(log.Eof());
  EXPECT_EQ(log.BytesFed(), 0u);
  log.Feed("new\r\n");
  EXPECT_TRUE(log.Eof()) << "held back again";
  EXPECT_EQ(log.ReadLine(), "new");
}

}  // namespace
}  // namespace quarnel
