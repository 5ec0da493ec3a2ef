/*
 * Checks that TerminalStream splits terminal output into text, controls and sequences correctly
 * wherever the input is cut. Decode feeds a case's bytes to a stream piece by piece, and a
 * TerminalEventLog turns what the stream reports into a list of short texts to compare with the
 * expected list.
 */
#include "platform/terminal_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_event_log.h"

namespace quarnel {
namespace {

using Events = std::vector<std::string>;

// One stream and one log serve all pieces, so a sequence cut in two has to be carried over between
// calls of Feed. The log joins adjacent text, which makes "ab" a single event even when it comes
// in two pieces. A piece of 0 would never end the loop.
Events Decode(std::string_view bytes, std::size_t piece) {
  TerminalStream stream;
  testing::TerminalEventLog log;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    stream.Feed(bytes.substr(at, piece), log);
  return log.events;
}

struct StreamCase {
  const char* what;
  std::string bytes;
  Events events;
};

// A control inside a sequence is reported before it: in ESC [ 1 BS ; 2 H the backspace takes
// effect at once, while the sequence is complete only at H. Some literals are split where a
// following digit or letter would otherwise be read as part of a \x escape.
const StreamCase kCases[] = {
    {"text and controls", "ab\r\n\x07\x7f\xb3", {"T:ab", "X:0d", "X:0a", "X:07", "T:\x7f\xb3"}},
    {"a colour", "\x1b[1;32mx", {"C:|1,32||m", "T:x"}},
    {"empty parameters are missing", "\x1b[;5;H\x1b[m", {"C:|,5,||H", "C:|||m"}},
    {"a private marker", "\x1b[?25l\x1b[>c", {"C:?|25||l", "C:>|||c"}},
    {"intermediates", "\x1b[1 q\x1b[2$p", {"C:|1| |q", "C:|2|$|p"}},
    {"controls inside a sequence are carried out", "\x1b[1\b;2H", {"X:08", "C:|1,2||H"}},
    {"DEL inside a sequence is ignored", "\x1b[1\x7f;2H", {"C:|1,2||H"}},
    {"a colon or a late marker spoils the sequence", "\x1b[3:4mx\x1b[1?2hy\x1b[1 2qz", {"T:xyz"}},
    {"parameters past sixteen are dropped",
     "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19m",
     {"C:|1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16||m"}},
    {"a huge parameter saturates", "\x1b[123456789012C", {"C:|999999||C"}},
    {"three intermediates drop the sequence", "\x1b[1 !\"qx\x1b !\"Fy", {"T:xy"}},
    {"escape sequences",
     "\x1b(B\x1b#8\x1bM\x1b"
     "7",
     {"E:(B", "E:#8", "E:M", "E:7"}},
    {"an escape inside a sequence starts another", "\x1b[12\x1b[3m", {"C:|3||m"}},
    {"CAN and SUB cancel a sequence", "\x1b[1\x18m\x1b[2\x1am", {"X:18", "T:m", "X:1a", "T:m"}},
    {"OSC ended by BEL and by ST",
     "\x1b]0;Sector 1\x07x\x1b]2;t\x1b\\y",
     {"O:0;Sector 1", "T:x", "O:2;t", "T:y"}},
    {"controls inside an OSC are ignored",
     "\x1b]0;a\x01"
     "b\x07",
     {"O:0;ab"}},
    {"an OSC ended by another escape", "\x1b]0;a\x1b[1mx", {"O:0;a", "C:|1||m", "T:x"}},
    {"a DCS with its header and data", "\x1bP1;2|ab\x01\x1b\\x", {"D:1;2|ab\x01", "T:x"}},
    {"a DCS whose header is spoilt is ignored", "\x1bP1:2qdata\x1b\\x", {"T:x"}},
    {"SOS, PM and APC are ignored to their ST",
     "\x1bXa\x07\x1b\\b\x1b^c\x1b\\d\x1b_e\x1b\\f",
     {"T:bdf"}},
    {"ST outside a string is an escape", "\x1b\\", {"E:\\"}},
    {"a byte above 127 breaks a sequence and is text", "\x1b[3\xb3m\x1b\xdb", {"T:\xb3m\xdb"}},
    {"a byte above 127 in a string is part of it", "\x1b]0;\xe9\x07", {"O:0;\xe9"}},
    {"NUL is a control", std::string("a\0b", 3), {"T:a", "X:00", "T:b"}},
};

// A piece of size + 1 feeds everything in one call, and pieces of 1 cut between every two bytes,
// inside escapes and their terminators too.
TEST(TerminalStream, DecodesWholeAndInPiecesAlike) {
  for (const StreamCase& c : kCases)
    for (std::size_t piece : {c.bytes.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}})
      EXPECT_EQ(Decode(c.bytes, piece), c.events) << c.what << ", pieces of " << piece;
}

TEST(TerminalStream, ResetForgetsAHalfReadSequence) {
  TerminalStream stream;
  testing::TerminalEventLog log;
  stream.Feed("\x1b[12", log);
  EXPECT_EQ(stream.state(), TerminalStream::State::kCsiParam);
  // Without the reset, the m that follows would complete the sequence and give C:|12||m and then
  // T:x, instead of both letters as text.
  stream.Reset();
  stream.Feed("mx", log);
  EXPECT_EQ(log.events, (Events{"T:mx"}));
}

}  // namespace
}  // namespace quarnel
