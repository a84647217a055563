#pragma once
// A caller's screen in character cells, as a stream or a drop file reports it.

namespace platform {

// A caller's screen in character cells; 0 x 0 when not known.
struct ScreenSize {
  int Columns = 0;
  int Rows = 0;
  bool Known() const { return Columns > 0 && Rows > 0; }
  bool operator==(const ScreenSize&) const = default;
};

}  // namespace platform
