// Random bytes as what a terminal sends, through the input decoder: no crash, never more
// events than bytes, every event well formed, and nothing left pending once the Escape
// timeout has passed. Bytes without an ESC among them come out one key each, as
// CharacterKey says. The bytes are decoded twice: arriving all at once, and with the
// clock jumping past the timeout before the bytes the first input byte picks, so that lone
// escapes and cut-off sequences are also ended by time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "screen/input_decoder.h"

namespace {

using quarnel::InputDecoder;
using quarnel::InputEvent;
using quarnel::MouseButton;
using quarnel::MouseEvent;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "input_decoder_fuzz: %s\n", what);
  std::abort();
}

// SGR reports carry at most four digits; X10 reports one byte per coordinate.
constexpr int kLargestCell = 9998;

void CheckMouse(const MouseEvent& m) {
  if (m.col < 0 || m.row < 0 || m.col > kLargestCell || m.row > kLargestCell)
    Fail("a mouse cell off any screen");
  switch (m.kind) {
    case MouseEvent::Press:
      if (m.button == MouseButton::None) Fail("a press of no button");
      break;
    case MouseEvent::WheelUp:
    case MouseEvent::WheelDown:
      if (m.button != MouseButton::None) Fail("a wheel turn with a button");
      break;
    case MouseEvent::Move:
    case MouseEvent::Release:
      break;
    default:
      Fail("a mouse event of no kind");
  }
}

void Check(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Key:
      if (e.key.ch == 0 && e.key.scan == 0) Fail("an extended key without a scan code");
      break;
    case InputEvent::Mouse:
      CheckMouse(e.mouse);
      break;
    default:
      Fail("an event of no kind");
  }
}

void Take(InputDecoder& decoder, std::vector<InputEvent>& events) {
  while (auto e = decoder.Next()) {
    Check(*e);
    events.push_back(*e);
  }
}

// Settles what is left: not a moment before the timeout, and for certain at it.
void End(InputDecoder& decoder, std::int64_t last_ms, std::vector<InputEvent>& events) {
  if (decoder.Pending()) {
    decoder.Flush(last_ms + InputDecoder::kEscapeTimeoutMs - 1);
    if (!decoder.Pending()) Fail("settled before the timeout");
  }
  decoder.Flush(last_ms + InputDecoder::kEscapeTimeoutMs);
  if (decoder.Pending()) Fail("still pending after the timeout");
  Take(decoder, events);
}

void AllAtOnce(std::string_view bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, 0);
  Take(decoder, events);
  End(decoder, 0, events);
  if (events.size() > bytes.size()) Fail("more events than bytes");
  if (bytes.find('\x1b') != std::string_view::npos) return;
  if (events.size() != bytes.size()) Fail("a byte without ESC not one key");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto expected = quarnel::CharacterKey(static_cast<std::uint8_t>(bytes[i]));
    if (events[i].kind != InputEvent::Key || !(events[i].key == expected))
      Fail("a byte without ESC not its character key");
  }
}

void WithPauses(std::string_view bytes, std::uint8_t pauses) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  std::int64_t now = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if ((pauses >> (i % 8)) & 1) {
      now += InputDecoder::kEscapeTimeoutMs;
      decoder.Flush(now);
      if (decoder.Pending()) Fail("still pending after a pause");
    }
    decoder.Feed(static_cast<std::uint8_t>(bytes[i]), now);
    Take(decoder, events);
  }
  End(decoder, now, events);
  if (events.size() > bytes.size()) Fail("more events than bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  AllAtOnce(bytes);
  WithPauses(bytes, data[0]);
  return 0;
}
