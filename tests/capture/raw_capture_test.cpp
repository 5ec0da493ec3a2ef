// The same displays as the capture programs write them: plain text, kept escape sequences,
// line ends with colour resets or doubled carriage returns, cursor moves for spaces,
// overwrites, backspaces, tabs and long lines. Each log gives the records the plain log
// gives, at every buffer size (so with sequences split by the buffer's edge).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/capture_parser.h"
#include "capture_fixtures.h"
#include "platform/text_file.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::MemoryStore;

// Builds one log text per way of encoding a line and holds each parse against a reference parse.
// Lines runs the noise and the displays through a per-line writer, Shapes collects the resulting
// byte strings, and Analyse parses one file into a fresh CaptureRun. The test takes the first
// shape as its reference, checks a few of its values by hand, then compares the other runs with it
// field by field. The helpers are pure string functions, so the runs share nothing but the scratch
// directory.
const std::vector<std::string> kNoise = {
    "Command [TL=00:12:34]:[123] (?=Help)? : M",
    "<Move>",
};

// Sector 123, a class-2 port, warps 45, 67 and 300; and a second display, of sector 9.
const std::vector<std::string> kDisplays = {
    "Sector 123 in uncharted space.",
    "Port   : Alpha Cent, Class (BSB) 2",
    "Beacon : none",
    "Fighters: 10 (yours)",
    "Mines   : 0",
    "NavHaz  : 0%",
    "Warps lead to : 45, 67, 300",
    "Sector 9    in The Federation.",
    "Port   : Sol, Class 0",
    "Planets : (M) Terra",
    "Fighters: 3000",
    "Mines   : 0",
    "NavHaz  : 0%",
    "Ships   : Rook",
    "Warps lead to : 1, 2",
};

std::string Lines(const std::vector<std::string>& lines,
                  const std::function<std::string(const std::string&)>& write) {
  std::string out;
  // Noise goes through the same writer, so the prompt and the move marker carry the shape's
  // encoding too, and no display starts at the log's first byte.
  for (const std::string& line : kNoise) out += write(line);
  for (const std::string& line : lines) out += write(line);
  return out;
}

// Every run of spaces written as a cursor-forward move.
std::string SpacesAsMoves(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    // A run from i to j becomes one move of j - i columns: "Port   : Sol" turns into Port, ESC[3C,
    // a colon, ESC[1C, Sol. Either branch advances i, so the loop ends.
    std::size_t j = i;
    while (j < line.size() && line[j] == ' ') ++j;
    if (j > i) {
      out += "\x1b[" + std::to_string(j - i) + "C";
      i = j;
    } else {
      out += line[i++];
    }
  }
  return out;
}

// Each word in a colour of its own.
std::string Coloured(const std::string& line) {
  std::string out = "\x1b[1;33m";
  for (char c : line) {
    out += c;
    // The sequence follows each single space, so the three spaces after "Port" are no longer
    // adjacent bytes.
    if (c == ' ') out += "\x1b[0;32m";
  }
  return out + "\x1b[0m";
}

// Changes the first match only and returns text without a match as it came, so a writer can apply
// it to lines that lack the pattern.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Shape {
  const char* what;
  std::string bytes;
};

// The plain CR LF shape must stay first, because the test reads its reference from shapes.front().
std::vector<Shape> Shapes() {
  const auto crlf = [](const std::string& line) { return line + "\r\n"; };
  return {
      {"plain, CR LF", Lines(kDisplays, crlf)},
      {"plain, LF", Lines(kDisplays, [](const std::string& l) { return l + "\n"; })},
      {"with colours", Lines(kDisplays, [](const std::string& l) { return Coloured(l) + "\r\n"; })},
      {"CR ESC[0m LF", Lines(kDisplays, [](const std::string& l) { return l + "\r\x1b[0m\n"; })},
      {"CR CR LF", Lines(kDisplays, [](const std::string& l) { return l + "\r\r\n"; })},
      {"coloured CR CR LF",
       Lines(kDisplays, [](const std::string& l) { return Coloured(l) + "\r\r\n"; })},
      {"spaces as cursor moves",
       Lines(kDisplays, [](const std::string& l) { return SpacesAsMoves(l) + "\r\n"; })},
      {"a carriage return overwrites",
       "\x1b[0m" + Lines(kDisplays, [](const std::string& l) { return "...\r" + l + "\r\n"; })},
      {"backspaces over a typo",
       Lines(kDisplays,
             [](const std::string& l) { return Replace(l, "Sector ", "Sectpr\b\bor ") + "\r\n"; })},
      {"tabs", "\x1b[0m" + Lines(kDisplays,
                                 [](const std::string& l) {
                                   // With tab stops every eight columns, the tab after "Sector"
                                   // spans columns 6 and 7, and the one after the 15 characters of
                                   // "Warps lead to :" spans one.
                                   return Replace(Replace(l, "Sector ", "Sector\t"),
                                                  "to : ", "to :\t") +
                                          "\r\n";
                                 })},
      {"a long line that wraps",
       "\x1b[0m" + std::string(170, '=') + "\r\n" + Lines(kDisplays, crlf)},
      {"text after the 80th column of a display's line",
       Lines(kDisplays, [](const std::string& l) { return Coloured(l) + "\r\n"; }) + "\x1b[0m" +
           std::string(100, '-') + "\r\n"},
  };
}

struct CaptureRun {
  MemoryStore store;
  DatabaseStats stats;
  CaptureTotals totals;
};

CaptureRun Analyse(const std::string& name, std::size_t buffer) {
  TextFile file(buffer);
  file.Open(name);
  CaptureRun run;
  ParseLines(file, run.store, run.stats, run.totals, [] {});
  return run;
}

TEST(RawCapture, EveryCaptureGivesTheRecordsOfThePlainLog) {
  test::ScratchDir dir;
  const std::vector<Shape> shapes = Shapes();
  const CaptureRun plain = Analyse(dir.Write("plain.log", shapes.front().bytes), 1 << 16);
  // Without this check, a parser that found nothing in any log would pass the comparisons below.
  ASSERT_EQ(plain.totals.WithAllInfo, 2);
  // Records are indexed from zero, so sector 123 is at 122.
  const SectorRecord& sector = plain.store.records[122];
  EXPECT_EQ(sector.PortClass, 2);
  EXPECT_EQ(sector.AllInfo, 1);
  EXPECT_EQ(sector.Warps, (std::array<std::int16_t, 7>{45, 67, 300, 0, 0, 0, 0}));
  for (const Shape& shape : shapes) {
    const std::string name = dir.Write("capture.log", shape.bytes);
    // One byte at a time splits every escape sequence; three bytes cannot hold even the four of
    // ESC[0m.
    for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64},
                               TextFile::kDefaultBufferSize}) {
      SCOPED_TRACE(std::string(shape.what) + ", buffer " + std::to_string(buffer));
      const CaptureRun run = Analyse(name, buffer);
      EXPECT_TRUE(run.store.records == plain.store.records);
      // Equal records are not enough: the number of writes to the store must match as well.
      EXPECT_EQ(run.store.writes, plain.store.writes);
      EXPECT_EQ(run.stats, plain.stats);
      EXPECT_EQ(run.totals.WithAllInfo, plain.totals.WithAllInfo);
      EXPECT_EQ(run.totals.WithNotAllInfo, plain.totals.WithNotAllInfo);
      EXPECT_EQ(run.totals.PortsOfClass, plain.totals.PortsOfClass);
    }
  }
}

}  // namespace
}  // namespace quarnel
