// The bytes a terminal program wrote to a capture, decoded as a terminal's parser reads
// them: text, control characters, escape and control sequences, and the strings of OSC, DCS,
// SOS, PM and APC, each reported to a TerminalEvents. The states and their moves are those of
// the DEC/ECMA-48 parser diagram, for every byte in every state, with these choices for a
// game's stream: bytes 128 to 255 are code page 437 text, never 8-bit controls (one inside
// an escape or control sequence ends it and is text; inside a string it is part of it); BEL
// ends an OSC string as it does in xterm; the ST that ends a string (ESC \) is part of the
// string's end and no escape of its own. Parameter lists are bounded: a sequence keeps its
// first kMaxParams parameters, each saturating at kMaxParamValue, and kMaxIntermediates
// intermediate bytes (one with more is still read to its end and then dropped).
//
// A stream can be fed in pieces of any size: a sequence split between two pieces is decoded
// as if it had come whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarnel {

// A control sequence (CSI), an escape sequence or a DCS's header, as dispatched.
struct TerminalSequence {
  static constexpr std::size_t kMaxParams = 16;
  static constexpr std::size_t kMaxIntermediates = 2;
  static constexpr std::int32_t kMaxParamValue = 999999;
  static constexpr std::int32_t kMissing = -1;  // a parameter left empty ("1;;2")

  // Always at least one parameter, kMissing when none was given.
  std::array<std::int32_t, kMaxParams> Params{};
  std::uint8_t ParamCount = 0;
  std::array<char, kMaxIntermediates> Intermediates{};
  std::uint8_t IntermediateCount = 0;
  char Leader = 0;  // a private marker "<", "=", ">" or "?" before the parameters; 0 for none
  char Final = 0;

  // Parameter i, or `fallback` when it is missing or absent.
  std::int32_t Param(std::size_t i, std::int32_t fallback) const {
    return i < ParamCount && Params[i] != kMissing ? Params[i] : fallback;
  }
  std::string_view IntermediateText() const { return {Intermediates.data(), IntermediateCount}; }
};

// What the decoder reports. Each has a default that does nothing, so that a reader takes
// only what it needs.
class TerminalEvents {
 public:
  virtual ~TerminalEvents() = default;
  virtual void Print(std::string_view /*text*/) {}    // text of the ground state
  virtual void Execute(unsigned char /*control*/) {}  // a C0 control (CAN and SUB too)
  virtual void EscDispatch(const TerminalSequence& /*sequence*/) {}
  virtual void CsiDispatch(const TerminalSequence& /*sequence*/) {}
  virtual void OscStart() {}
  virtual void OscPut(std::string_view /*bytes*/) {}
  virtual void OscEnd() {}
  virtual void DcsHook(const TerminalSequence& /*sequence*/) {}
  virtual void DcsPut(std::string_view /*bytes*/) {}
  virtual void DcsUnhook() {}
};

class TerminalStream {
 public:
  enum class State : std::uint8_t {
    kGround,
    kEscapeSequence,
    kEscapeIntermediate,
    kCsiEntry,
    kCsiParam,
    kCsiIntermediate,
    kCsiIgnore,
    kOscString,
    kDcsEntry,
    kDcsParam,
    kDcsIntermediate,
    kDcsPassthrough,
    kDcsIgnore,
    kSosPmApcString,
  };

  // Decodes the bytes, reporting to `events` as it goes.
  void Feed(std::string_view bytes, TerminalEvents& events);
  // Back to the ground state with nothing collected.
  void Reset();
  State state() const { return state_; }

 private:
  // A control sequence of parameters alone at the start of `bytes` in the ground state (the
  // colours and cursor moves of nearly every capture), all of it in view: decoded at once,
  // as its bytes one by one through Step would be, and its length returned; 0, with nothing
  // done, for anything else. Whole and in pieces, a stream decodes alike.
  std::size_t WholeParameterCsi(std::string_view bytes, TerminalEvents& events);
  // One byte in a state other than the ground state.
  void Step(unsigned char byte, TerminalEvents& events);
  void StepEscape(unsigned char byte, TerminalEvents& events);
  void StepCsi(unsigned char byte, TerminalEvents& events);
  void StepDcsHeader(unsigned char byte, TerminalEvents& events);
  // Moves to the ground state or another, with the exit and entry actions between.
  void Enter(State next, TerminalEvents& events);
  void Clear();
  void Collect(unsigned char byte);
  void Param(unsigned char byte);
  bool Dispatchable() const { return !too_many_intermediates_; }

  State state_ = State::kGround;
  TerminalSequence sequence_;
  std::size_t param_at_ = 0;  // the parameter digits go to; past the bound they are dropped
  bool too_many_intermediates_ = false;
  bool after_string_ = false;  // an ESC that ended a string: a "\" after it is the ST
};

}  // namespace quarnel
