// Random bytes through the terminal decoder and the row renderer: no crash, the same
// events whether the bytes come whole or in pieces of every size the first byte picks, and
// no row wider than 80 columns. Bytes 1..6 are expanded into the openers and ends of
// sequences and strings, so that the fuzzer reaches every state without a dictionary.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_rows.h"
#include "platform/terminal_stream.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "terminal_stream_fuzz: %s\n", what);
  std::abort();
}

// Every event as bytes, text joined, so that two decodings compare as strings.
class Recorder : public quarnel::TerminalEvents {
 public:
  std::string log;
  void Print(std::string_view text) override { Add('T', text); }
  void Execute(unsigned char control) override { Add('X', std::string(1, char(control))); }
  void EscDispatch(const quarnel::TerminalSequence& s) override { Add('E', Sequence(s)); }
  void CsiDispatch(const quarnel::TerminalSequence& s) override { Add('C', Sequence(s)); }
  void OscStart() override { Add('O', ""); }
  void OscPut(std::string_view bytes) override { Add('o', bytes); }
  void OscEnd() override { Add('/', ""); }
  void DcsHook(const quarnel::TerminalSequence& s) override { Add('D', Sequence(s)); }
  void DcsPut(std::string_view bytes) override { Add('d', bytes); }
  void DcsUnhook() override { Add('\\', ""); }

 private:
  static std::string Sequence(const quarnel::TerminalSequence& s) {
    if (s.ParamCount > quarnel::TerminalSequence::kMaxParams ||
        s.IntermediateCount > quarnel::TerminalSequence::kMaxIntermediates)
      Fail("a sequence past its bounds");
    std::string text(1, s.Leader);
    for (std::size_t i = 0; i < s.ParamCount; ++i) text += std::to_string(s.Params[i]) + ";";
    return text + std::string(s.IntermediateText()) + s.Final;
  }
  // Text and string bodies may come in runs of any length: joined, they compare.
  void Add(char kind, std::string_view bytes) {
    if ((kind == 'T' || kind == 'o' || kind == 'd') && last_ == kind) {
      log += bytes;
      return;
    }
    log += '\0';
    log += kind;
    log += bytes;
    last_ = kind;
  }
  char last_ = 0;
};

std::string Expand(std::string_view bytes) {
  static constexpr std::string_view kTokens[] = {"",       "\x1b[", "\x1b]", "\x1bP",
                                                 "\x1b\\", "\r\n",  "\x1bX"};
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += b >= 1 && b <= 6 ? std::string(kTokens[b]) : std::string(1, c);
  }
  return out;
}

void Check(std::string_view bytes, std::size_t piece) {
  quarnel::TerminalStream whole_stream, piece_stream;
  Recorder whole, pieces;
  whole_stream.Feed(bytes, whole);
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    piece_stream.Feed(bytes.substr(at, piece), pieces);
  if (whole.log != pieces.log) Fail("pieces decode otherwise than the whole");

  for (bool cr_ends : {false, true}) {
    quarnel::TerminalStream stream;
    quarnel::TerminalRows rows;
    rows.Reset(cr_ends, !cr_ends);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      stream.Feed(bytes.substr(at, piece), rows);
      for (; rows.HasRow(); rows.PopRow())
        if (rows.FrontRow().size() > quarnel::TerminalRows::kColumns) Fail("a row over 80");
    }
    rows.Finish();
    for (; rows.HasRow(); rows.PopRow())
      if (rows.FrontRow().size() > quarnel::TerminalRows::kColumns) Fail("a row over 80");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{1} + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  Check(bytes, piece);
  Check(Expand(bytes), piece);
  return 0;
}
