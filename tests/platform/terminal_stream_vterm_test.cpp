// The terminal decoder against libvterm's parser on random streams of text, controls,
// escape and control sequences (at most 16 parameters: libvterm 0.1.4 crashes in
// vterm_input_write on more) and OSC and DCS strings: both must report the same events.
//
// Where libvterm reads a stream differently by design, the comparison looks past it:
// - it drops NUL, DEL, CAN and SUB without a callback, so those controls of ours are not
//   compared (and DEL, text to us, is taken out of our text);
// - it reports an escape sequence with a final from 0x40 to 0x5F and no intermediates as
//   the 8-bit control it stands for (ESC M as 0x8D), so such a control of its is turned
//   back into the escape;
// - the streams use only what both read alike: no 8-bit controls (text to us), no ":"
//   sub-parameters, one private marker at most, OSC and DCS strings of printable bytes
//   ended as xterm ends them, and no SOS, PM or APC (which it does not know).
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal_stream.h"
#include "terminal_event_log.h"

namespace quarnel {
namespace {

using Events = std::vector<std::string>;

// What libvterm's parser reports, in the event log's words.
class VtermEvents {
 public:
  VtermEvents() : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 0);
    vterm_parser_set_callbacks(vt_, &kCallbacks, this);
  }
  ~VtermEvents() { vterm_free(vt_); }
  VtermEvents(const VtermEvents&) = delete;
  VtermEvents& operator=(const VtermEvents&) = delete;

  Events Parse(const std::string& bytes) {
    events_.clear();
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return events_;
  }

 private:
  static VtermEvents& Self(void* user) { return *static_cast<VtermEvents*>(user); }

  // It hands over the rest of its input; the text is the run of printable bytes.
  static int Text(const char* bytes, size_t length, void* user) {
    std::size_t run = 0;
    for (; run < length; ++run) {
      const auto byte = static_cast<unsigned char>(bytes[run]);
      if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) break;
    }
    Self(user).Add("T:", std::string(bytes, run));
    return static_cast<int>(run);
  }
  static int Control(unsigned char control, void* user) {
    if (control >= 0x80 && control < 0xA0)
      Self(user).events_.push_back("E:" + std::string(1, static_cast<char>(control - 0x40)));
    else
      Self(user).events_.push_back("X:" + testing::Hex(control));
    return 1;
  }
  static int Escape(const char* bytes, size_t length, void* user) {
    Self(user).events_.push_back("E:" + std::string(bytes, length));
    return 1;
  }
  static int Csi(const char* leader, const long args[], int count, const char* intermediates,
                 char command, void* user) {
    std::string params;
    for (int i = 0; i < count; ++i) {
      if (i > 0) params += ',';
      if (!CSI_ARG_IS_MISSING(args[i])) params += std::to_string(CSI_ARG(args[i]));
    }
    Self(user).events_.push_back("C:" + std::string(leader ? leader : "") + "|" + params + "|" +
                                 std::string(intermediates ? intermediates : "") + "|" + command);
    return 1;
  }
  static int Osc(const char* command, size_t length, void* user) {
    Self(user).events_.push_back("O:" + std::string(command, length));
    return 1;
  }
  static int Dcs(const char* command, size_t length, void* user) {
    Self(user).events_.push_back("D:" + std::string(command, length));
    return 1;
  }

  void Add(const char* kind, const std::string& text) {
    if (text.empty()) return;
    if (!events_.empty() && events_.back().starts_with(kind))
      events_.back() += text;
    else
      events_.push_back(kind + text);
  }

  static constexpr VTermParserCallbacks kCallbacks = {Text, Control, Escape, Csi,
                                                      Osc,  Dcs,     nullptr};
  VTerm* vt_;
  Events events_;
};

// Our events without those libvterm drops, adjacent text joined again.
Events Comparable(const Events& ours) {
  Events out;
  for (std::string event : ours) {
    if (event == "X:00" || event == "X:18" || event == "X:1a") continue;
    if (event.starts_with("T:")) {
      std::erase(event, '\x7f');
      if (event == "T:") continue;
      if (!out.empty() && out.back().starts_with("T:")) {
        out.back() += event.substr(2);
        continue;
      }
    }
    out.push_back(event);
  }
  return out;
}

class StreamMaker {
 public:
  explicit StreamMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    std::string out;
    for (int pieces = Below(40); pieces > 0; --pieces) {
      switch (Below(8)) {
        case 0:
        case 1:
          out += Text();
          break;
        case 2:
          out += Control();
          break;
        case 3:
        case 4:
          out += Csi();
          break;
        case 5:
          out += Escape();
          break;
        case 6:
          out += "\x1b]" + Printable(Below(20)) + (Below(2) ? "\x07" : "\x1b\\");
          break;
        default:
          out +=
              "\x1bP" + Params(false) + Intermediates() + Final() + Printable(Below(20)) + "\x1b\\";
          break;
      }
    }
    return out;
  }

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  char Between(int low, int high) { return static_cast<char>(low + Below(high - low + 1)); }

  std::string Printable(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += Between(0x20, 0x7E);
    return text;
  }
  std::string Text() {
    std::string text;
    for (int i = 1 + Below(6); i > 0; --i)
      text += Below(4) == 0 ? Between(0xA0, 0xFF) : Between(0x20, 0x7F);
    return text;
  }
  // Any C0 control but ESC, and now and then CAN or SUB between sequences.
  std::string Control() {
    char c = Between(0x00, 0x1F);
    while (c == 0x1B) c = Between(0x00, 0x1F);
    return std::string(1, c);
  }
  // Controls inside a sequence: any but ESC, CAN and SUB, which end it.
  std::string InnerControl() {
    char c = Between(0x00, 0x1F);
    while (c == 0x1B || c == 0x18 || c == 0x1A) c = Between(0x00, 0x1F);
    return std::string(1, c);
  }
  std::string Params(bool with_controls = true) {
    std::string params;
    if (Below(4) == 0) params += Between(0x3C, 0x3F);  // one private marker
    const int count = Below(TerminalSequence::kMaxParams + 1);
    for (int i = 0; i < count; ++i) {
      if (i > 0) params += ';';
      if (Below(5) > 0) params += std::to_string(Below(5) == 0 ? Below(100000) : Below(100));
      if (with_controls && Below(30) == 0) params += InnerControl();
    }
    return params;
  }
  std::string Intermediates() {
    std::string text;
    for (int i = Below(5) == 0 ? 1 + Below(2) : 0; i > 0; --i) text += Between(0x20, 0x2F);
    return text;
  }
  char Final() { return Between(0x40, 0x7E); }
  std::string Csi() { return "\x1b[" + Params() + Intermediates() + Final(); }
  std::string Escape() {
    const std::string intermediates = Intermediates();
    if (!intermediates.empty()) return "\x1b" + intermediates + Between(0x30, 0x4F);
    for (;;) {
      const char final = Between(0x30, 0x7E);
      if (std::string_view("[]PX^_").find(final) == std::string_view::npos)
        return std::string("\x1b") + final;
    }
  }

  std::mt19937 random_;
};

TEST(TerminalStreamAgainstLibvterm, RandomStreamsGiveTheSameEvents) {
  StreamMaker maker(20270101);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = maker.Make();
    VtermEvents vterm;
    TerminalStream stream;
    testing::TerminalEventLog ours;
    stream.Feed(bytes, ours);
    ASSERT_EQ(Comparable(ours.events), vterm.Parse(bytes))
        << "round " << round << ": " << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace quarnel
