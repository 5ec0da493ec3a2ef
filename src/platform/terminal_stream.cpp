#include "platform/terminal_stream.h"

#include <algorithm>

namespace quarnel {

namespace {

constexpr unsigned char kBel = 0x07, kCan = 0x18, kSub = 0x1A, kEsc = 0x1B, kDel = 0x7F;

bool IsC0(unsigned char byte) {
  return byte < 0x20;
}
bool IsIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsParamByte(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';';
}
bool IsPrivateMarker(unsigned char byte) {
  return byte >= 0x3C && byte <= 0x3F;
}

// The length of the run at the start of `bytes` that holds no byte below 32: text in the
// ground state, a string's body elsewhere.
std::size_t RunWithoutC0(std::string_view bytes) {
  const auto stop = std::find_if(bytes.begin(), bytes.end(),
                                 [](char c) { return IsC0(static_cast<unsigned char>(c)); });
  return static_cast<std::size_t>(stop - bytes.begin());
}

// The same for a DCS's data and the strings that are ignored: every byte but those that end
// the string (CAN, SUB, ESC) and DEL, which is dropped.
std::size_t RunOfStringBody(std::string_view bytes) {
  const auto stop = std::find_if(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == kCan || byte == kSub || byte == kEsc || byte == kDel;
  });
  return static_cast<std::size_t>(stop - bytes.begin());
}

}  // namespace

void TerminalStream::Reset() {
  state_ = State::kGround;
  after_string_ = false;
  Clear();
}

void TerminalStream::Clear() {
  sequence_.Params.fill(TerminalSequence::kMissing);
  sequence_.ParamCount = 1;
  sequence_.IntermediateCount = 0;
  sequence_.Leader = 0;
  sequence_.Final = 0;
  param_at_ = 0;
  too_many_intermediates_ = false;
}

void TerminalStream::Collect(unsigned char byte) {
  if (sequence_.IntermediateCount < TerminalSequence::kMaxIntermediates)
    sequence_.Intermediates[sequence_.IntermediateCount++] = static_cast<char>(byte);
  else
    too_many_intermediates_ = true;
}

void TerminalStream::Param(unsigned char byte) {
  if (byte == ';') {
    ++param_at_;
    if (param_at_ < TerminalSequence::kMaxParams)
      sequence_.ParamCount = static_cast<std::uint8_t>(param_at_ + 1);
    return;
  }
  // Parameters past the bound are read over and dropped.
  if (param_at_ >= TerminalSequence::kMaxParams) return;
  std::int32_t& value = sequence_.Params[param_at_];
  if (value == TerminalSequence::kMissing) value = 0;
  value = std::min(value * 10 + (byte - '0'), TerminalSequence::kMaxParamValue);
}

void TerminalStream::Enter(State next, TerminalEvents& events) {
  if (state_ == State::kOscString) events.OscEnd();
  if (state_ == State::kDcsPassthrough) events.DcsUnhook();
  state_ = next;
  switch (next) {
    case State::kEscapeSequence:
    case State::kCsiEntry:
    case State::kDcsEntry:
      Clear();
      break;
    case State::kOscString:
      events.OscStart();
      break;
    case State::kDcsPassthrough:
      if (Dispatchable()) events.DcsHook(sequence_);
      break;
    default:
      break;
  }
}

void TerminalStream::Feed(std::string_view bytes, TerminalEvents& events) {
  while (!bytes.empty()) {
    // Runs of text, and of a string's body, go out whole: most of a capture is either.
    std::size_t run = 0;
    switch (state_) {
      case State::kGround:
        run = RunWithoutC0(bytes);
        if (run > 0)
          events.Print(bytes.substr(0, run));
        else
          run = WholeParameterCsi(bytes, events);
        break;
      case State::kOscString:
        run = RunWithoutC0(bytes);
        if (run > 0) events.OscPut(bytes.substr(0, run));
        break;
      case State::kDcsPassthrough:
        run = RunOfStringBody(bytes);
        if (run > 0 && Dispatchable()) events.DcsPut(bytes.substr(0, run));
        break;
      case State::kDcsIgnore:
      case State::kSosPmApcString:
        run = RunOfStringBody(bytes);
        break;
      default:
        break;
    }
    if (run > 0) {
      bytes.remove_prefix(run);
      continue;
    }
    Step(static_cast<unsigned char>(bytes.front()), events);
    bytes.remove_prefix(1);
  }
}

std::size_t TerminalStream::WholeParameterCsi(std::string_view bytes, TerminalEvents& events) {
  if (bytes.size() < 3 || bytes[0] != kEsc || bytes[1] != '[') return 0;
  std::size_t final_at = 2;
  while (final_at < bytes.size() && IsParamByte(static_cast<unsigned char>(bytes[final_at])))
    ++final_at;
  if (final_at == bytes.size() || !IsFinal(static_cast<unsigned char>(bytes[final_at]))) return 0;
  Clear();
  for (std::size_t at = 2; at < final_at; ++at) Param(static_cast<unsigned char>(bytes[at]));
  sequence_.Final = bytes[final_at];
  after_string_ = false;
  events.CsiDispatch(sequence_);
  return final_at + 1;
}

void TerminalStream::Step(unsigned char byte, TerminalEvents& events) {
  // What every state does with these.
  if (byte == kCan || byte == kSub) {
    Enter(State::kGround, events);
    events.Execute(byte);
    return;
  }
  if (byte == kEsc) {
    const bool string_end = state_ == State::kOscString || state_ == State::kDcsPassthrough ||
                            state_ == State::kDcsIgnore || state_ == State::kSosPmApcString;
    Enter(State::kEscapeSequence, events);
    after_string_ = string_end;
    return;
  }
  switch (state_) {
    case State::kGround:
      // Only controls get here: text went out as a run.
      events.Execute(byte);
      return;
    case State::kEscapeSequence:
    case State::kEscapeIntermediate:
      StepEscape(byte, events);
      return;
    case State::kCsiEntry:
    case State::kCsiParam:
    case State::kCsiIntermediate:
    case State::kCsiIgnore:
      StepCsi(byte, events);
      return;
    case State::kOscString:
      // A run of the body went out in Feed; BEL ends the string, other controls are ignored.
      if (byte == kBel) Enter(State::kGround, events);
      return;
    case State::kDcsEntry:
    case State::kDcsParam:
    case State::kDcsIntermediate:
      StepDcsHeader(byte, events);
      return;
    case State::kDcsPassthrough:  // only DEL gets here: the rest went out as a run
    case State::kDcsIgnore:
    case State::kSosPmApcString:
      return;
  }
}

void TerminalStream::StepEscape(unsigned char byte, TerminalEvents& events) {
  const bool string_end = after_string_;
  after_string_ = false;
  if (IsC0(byte)) {
    events.Execute(byte);
    return;
  }
  if (byte == kDel) return;
  if (byte >= 0x80) {  // text: the sequence it broke is dropped
    Enter(State::kGround, events);
    const char c = static_cast<char>(byte);
    events.Print(std::string_view(&c, 1));
    return;
  }
  if (IsIntermediate(byte)) {
    Collect(byte);
    state_ = State::kEscapeIntermediate;
    return;
  }
  if (state_ == State::kEscapeSequence) {
    if (string_end && byte == '\\') {  // the string terminator ST
      state_ = State::kGround;
      return;
    }
    struct Opener {
      unsigned char byte;
      State state;
    };
    static constexpr Opener kOpeners[] = {
        {'[', State::kCsiEntry},       {']', State::kOscString},      {'P', State::kDcsEntry},
        {'X', State::kSosPmApcString}, {'^', State::kSosPmApcString}, {'_', State::kSosPmApcString},
    };
    for (const Opener& opener : kOpeners)
      if (opener.byte == byte) {
        Enter(opener.state, events);
        return;
      }
  }
  sequence_.Final = static_cast<char>(byte);
  sequence_.ParamCount = 0;
  if (Dispatchable()) events.EscDispatch(sequence_);
  state_ = State::kGround;
}

void TerminalStream::StepCsi(unsigned char byte, TerminalEvents& events) {
  if (IsC0(byte)) {
    events.Execute(byte);
    return;
  }
  if (byte == kDel) return;
  if (byte >= 0x80) {
    Enter(State::kGround, events);
    const char c = static_cast<char>(byte);
    events.Print(std::string_view(&c, 1));
    return;
  }
  if (state_ == State::kCsiIgnore) {
    if (IsFinal(byte)) state_ = State::kGround;
    return;
  }
  if (IsFinal(byte)) {
    sequence_.Final = static_cast<char>(byte);
    if (Dispatchable()) events.CsiDispatch(sequence_);
    state_ = State::kGround;
    return;
  }
  if (IsIntermediate(byte)) {
    Collect(byte);
    state_ = State::kCsiIntermediate;
    return;
  }
  // 0x30..0x3F: parameters, a private marker first, or what makes the sequence unreadable.
  if (state_ == State::kCsiIntermediate) {
    state_ = State::kCsiIgnore;
  } else if (IsParamByte(byte)) {
    Param(byte);
    state_ = State::kCsiParam;
  } else if (state_ == State::kCsiEntry && IsPrivateMarker(byte)) {
    sequence_.Leader = static_cast<char>(byte);
    state_ = State::kCsiParam;
  } else {
    state_ = State::kCsiIgnore;  // ":" or a marker among the parameters
  }
}

void TerminalStream::StepDcsHeader(unsigned char byte, TerminalEvents& events) {
  if (IsC0(byte) || byte == kDel) return;
  if (byte >= 0x80) {
    Enter(State::kGround, events);
    const char c = static_cast<char>(byte);
    events.Print(std::string_view(&c, 1));
    return;
  }
  if (IsFinal(byte)) {
    sequence_.Final = static_cast<char>(byte);
    Enter(State::kDcsPassthrough, events);
    return;
  }
  if (IsIntermediate(byte)) {
    Collect(byte);
    state_ = State::kDcsIntermediate;
    return;
  }
  if (state_ == State::kDcsIntermediate) {
    state_ = State::kDcsIgnore;
  } else if (IsParamByte(byte)) {
    Param(byte);
    state_ = State::kDcsParam;
  } else if (state_ == State::kDcsEntry && IsPrivateMarker(byte)) {
    sequence_.Leader = static_cast<char>(byte);
    state_ = State::kDcsParam;
  } else {
    state_ = State::kDcsIgnore;
  }
}

}  // namespace quarnel
