// Plays frames captured by `vorlund --headless --frames N --capture DIR` in
// the terminal, as the terminal front end shows the flight: at 70.086 Hz,
// only the changed cells sent, frames skipped when the terminal lags. Esc or
// q ends it, with a line of figures on standard error (for sixel, a second
// line with the image's size and place).
//
//   vorlund_terminal_demo DIR [--mode M] [--colors C] [--seconds S] [--believed FILE]
//   vorlund_terminal_demo DIR --stream FILE --size COLSxROWS [--full FILE] [...]
//
// With --stream no terminal is used: every frame is encoded in turn, as a
// diff against the one before, into FILE (and a full redraw of the last one
// into the --full file), for checking the stream with a terminal emulator.
// With --believed, Esc or q first waits for the terminal to answer the last
// frame, then writes to FILE a full redraw of what the demo takes the
// terminal to show, to compare with what the terminal really got.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/terminal/frame_encoder.h"
#include "frontend/terminal/frame_writer.h"
#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/terminal_detect.h"
#include "frontend/terminal/tty_session.h"
#include "tests/support/png_reader.h"

// Loads a numbered run of PNG frames into memory, then sends them down one of two paths: into a
// file, each frame encoded, or to a live terminal at the pace of the VGA refresh. On both paths a
// frame encoder turns pixels and palette into bytes. The live path closes a loop around it: the
// session waits for input, the key decoder splits that into keys and terminal answers, and the
// answers go back to the writer, which decides whether the next frame is sent or skipped.
// Arguments and frames are checked before the terminal is taken, so those errors print on an
// ordinary screen.
extern char** environ;

namespace {

using namespace host::term;
using host::MonotonicNs;

// One captured picture: a palette index per byte, and the colours they select. Palette entries the
// PNG does not supply stay zero.
struct Frame {
  std::vector<std::uint8_t> pixels;
  pc::Palette8 palette{};
};

// Reads from frame 1 upwards and stops at the first number that cannot be read, so a gap ends the
// run: with 1, 2 and 4 present, two frames load. A limit of 0 means no limit. A picture of another
// size fails the whole load, even after good frames. On success there is at least one frame, which
// Stream's back() and Play's modulo rely on.
bool LoadFrames(const std::string& dir, std::size_t limit, std::vector<Frame>& frames) {
  for (std::size_t n = 1; limit == 0 || n <= limit; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06zu.png", n);
    IndexedPng png;
    if (!ReadIndexedPng(dir + name, png)) break;
    if (png.width != pc::kScreenWidth || png.height != pc::kScreenHeight) return false;
    Frame frame;
    frame.pixels = std::move(png.pixels);
    for (std::size_t i = 0; i < png.palette.size() && i < 256; ++i)
      frame.palette[i] = png.palette[i];
    frames.push_back(std::move(frame));
  }
  return !frames.empty();
}

// The length is fixed rather than taken from the vector, so it holds only for frames that passed
// the size check in LoadFrames.
Pixels PixelsOf(const Frame& frame) {
  return Pixels(frame.pixels.data(), pc::kScreenBytes);
}

// User plus system time of the whole process so far; only the difference of two calls is of use.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One encoder serves all frames, in order and with none skipped, because each diff builds on the
// frame encoded before it.
int Stream(const std::vector<Frame>& frames, const TerminalChoice& choice, const TerminalSize& size,
           const std::string& streamPath, const std::string& fullPath) {
  FrameEncoder encoder;
  encoder.Configure(choice, size);
  std::ofstream stream(streamPath, std::ios::binary);
  std::string bytes;
  for (const Frame& frame : frames) {
    bytes.clear();
    encoder.Encode(PixelsOf(frame), frame.palette, bytes);
    stream << bytes;
  }
  if (!fullPath.empty()) {
    // A new encoder has no earlier frame to compare with, so it must write the last picture in
    // full.
    FrameEncoder fresh;
    fresh.Configure(choice, size);
    bytes.clear();
    fresh.Encode(PixelsOf(frames.back()), frames.back().palette, bytes);
    std::ofstream(fullPath, std::ios::binary) << bytes;
  }
  return stream ? 0 : 1;
}

// Returns 1 if the terminal cannot be taken or is lost, 128 plus the signal number if a signal
// ended it, otherwise 0.
int Play(const std::vector<Frame>& frames, DrawMode mode, ColorDepth colors, double seconds,
         const std::string& believedPath) {
  host::Result<std::unique_ptr<TtySession>> opened = TtySession::Open();
  std::string error = opened.ok() ? "" : opened.message();
  std::unique_ptr<TtySession> tty = opened.ok() ? std::move(opened.value()) : nullptr;
  if (tty) {
    if (const host::Status taken = tty->Take(); !taken.ok()) error = taken.message();
  }
  if (!tty || !tty->taken()) {
    std::fprintf(stderr, "vorlund_terminal_demo: %s\n", error.c_str());
    return 1;
  }
  const TerminalChoice choice = Resolve(mode, colors, DetectTerminal(environ));
  FrameEncoder encoder;
  encoder.Configure(choice, tty->Size());
  FrameWriter writer(tty->fd());
  writer.Asked(MonotonicNs());  // the queries Take() sent
  KeyDecoder decoder;
  // About 14.268 ms a frame, which is 70.086 Hz.
  constexpr double kPeriodNs = 1e9 * 449.0 * 900.0 / 28'322'000.0 * 1.0;  // VGA mode 13h refresh
  std::uint64_t start = MonotonicNs();
  std::uint64_t due = 0;  // frames due so far
  const double cpu0 = CpuSeconds();
  const std::uint64_t wall0 = start;
  std::string bytes;
  std::string input;
  bool done = false;
  int exitCode = 0;
  std::uint64_t keyEvents = 0;
  while (!done) {
    // The run repeats from its start: with 100 frames loaded, due = 100 shows the first again.
    const Frame& frame = frames[due % frames.size()];
    // A skipped frame is not encoded at all, so the encoder's next diff is still against the last
    // frame that it encoded.
    if (writer.Idle(MonotonicNs())) {
      bytes.clear();
      if (encoder.Encode(PixelsOf(frame), frame.palette, bytes)) writer.Send(bytes, MonotonicNs());
    } else {
      writer.Skip(MonotonicNs());
    }
    ++due;
    // Counted from the start instead of from the last frame, so late wake-ups and rounding do not
    // add up: frame 70 is due about 998.8 ms after the start.
    const auto next = start + static_cast<std::uint64_t>(static_cast<double>(due) * kPeriodNs);
    for (;;) {
      std::uint64_t until = next;
      // Wakes early if the decoder has a deadline before the next frame, so that Expire runs on
      // time.
      if (const auto deadline = decoder.Deadline()) until = std::min(until, *deadline);
      input.clear();
      const TtySession::Events events = tty->Wait(until, writer, input);
      TerminalInput keys;
      if (!input.empty()) decoder.Feed(input, MonotonicNs(), keys);
      decoder.Expire(MonotonicNs(), keys);
      writer.Answered(keys.answers, MonotonicNs());
      if (keys.synchronized) writer.SetSynchronized(*keys.synchronized);
      for (const host::keys::KeyEvent& key : keys.keys) {
        ++keyEvents;
        // Releases count as key events too, but only a press ends the demo.
        if (key.pressed && (key.usage == 0x29 || key.usage == 0x14)) done = true;  // Esc, q
      }
      if (keys.suspend) {
        tty->Suspend();
        writer.Asked(MonotonicNs());
        // The screen may have changed while stopped, so a diff against the old picture would not
        // do.
        encoder.Invalidate();
        // Moves the start so that the frames due so far end right now. After a stop at due = 700,
        // the start becomes about 9.99 s ago and play goes on from there, without a burst of
        // overdue frames. The wall0 time is left alone, so --seconds counts the stop as well.
        start = MonotonicNs() - static_cast<std::uint64_t>(static_cast<double>(due) * kPeriodNs);
      }
      if (events.signal != 0) {
        exitCode = 128 + events.signal;
        done = true;
      }
      if (events.lost) {
        exitCode = 1;
        done = true;
      }
      if (events.resized) encoder.Configure(choice, tty->Size());
      if (events.resumed) {
        encoder.Invalidate();
        start = MonotonicNs() - static_cast<std::uint64_t>(static_cast<double>(due) * kPeriodNs);
      }
      if (done || MonotonicNs() >= next) break;
    }
    // Checked once a frame; 0 plays until a key, a signal or the loss of the terminal.
    if (seconds > 0 && static_cast<double>(MonotonicNs() - wall0) / 1e9 >= seconds) done = true;
  }
  // Both figures are taken before the wait below, which would otherwise dilute the rates.
  const double wall = static_cast<double>(MonotonicNs() - wall0) / 1e9;
  const double cpu = CpuSeconds() - cpu0;
  if (!believedPath.empty()) {
    // The last frame out and answered, or a minute gone.
    const std::uint64_t until = MonotonicNs() + 60'000'000'000u;
    // Each wait lasts at most 50 ms, so the one-minute limit is noticed even if the terminal stays
    // silent. Keys typed here are dropped; only the answers matter.
    while ((writer.pending() || writer.awaiting()) && MonotonicNs() < until) {
      input.clear();
      const TtySession::Events events = tty->Wait(MonotonicNs() + 50'000'000u, writer, input);
      if (events.lost || events.signal != 0) break;
      TerminalInput keys;
      decoder.Feed(input, MonotonicNs(), keys);
      writer.Answered(keys.answers, MonotonicNs());
    }
    // Starts from nothing and encodes the cells the encoder holds, so the file shows its view of
    // the screen without the diffs that led there.
    CellStream full(encoder.choice().colors);
    std::string redraw;
    full.Encode(encoder.cells(), encoder.size().cols, redraw);
    std::ofstream(believedPath, std::ios::binary) << redraw;
  }
  writer.Drain(200);
  // Read before the session closes, for the figures printed afterwards.
  const TerminalSize size = encoder.size();
  const PixelSize image = encoder.SixelSize();
  const CellRect sixelPlace = encoder.SixelPlace();
  tty->Restore(writer.pending());
  // The session must end before the figures are printed, so that they land on the restored screen.
  tty.reset();
  std::fprintf(stderr,
               "%s %s %ux%u: %.1f s, frames due %llu, sent %llu, skipped %llu, %llu bytes, "
               "%.0f bytes/s, CPU %.1f%% of one core, %llu key events\n",
               std::string(Name(choice.mode)).c_str(), std::string(Name(choice.colors)).c_str(),
               size.cols, size.rows, wall, static_cast<unsigned long long>(due),
               static_cast<unsigned long long>(writer.framesSent()),
               static_cast<unsigned long long>(writer.framesSkipped()),
               static_cast<unsigned long long>(writer.bytesWritten()),
               static_cast<double>(writer.bytesWritten()) / wall, 100.0 * cpu / wall,
               static_cast<unsigned long long>(keyEvents));
  if (choice.mode == DrawMode::kSixel) {
    std::fprintf(stderr, "sixel image %ux%u at cell %u,%u, cells of %ux%u pixels\n", image.width,
                 image.height, sixelPlace.col, sixelPlace.row, size.cellWidth, size.cellHeight);
  }
  return exitCode;
}

// Does not return, so callers may use a parsed value right after the check that calls this.
[[noreturn]] void Usage(const char* problem) {
  std::fprintf(
      stderr,
      "vorlund_terminal_demo: %s\nusage: vorlund_terminal_demo DIR [--mode M] "
      "[--colors C] [--seconds S] [--frames N] [--believed FILE] [--stream FILE --size COLSxROWS "
      "[--cell WxH] [--full FILE]]\n  modes: %s\n  colors: %s\n",
      problem, DrawModeNames().c_str(), ColorDepthNames().c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Usage("no frame folder");
  const std::string dir = argv[1];
  DrawMode mode = DrawMode::kAuto;
  ColorDepth colors = ColorDepth::kAuto;
  double seconds = 0;
  std::size_t limit = 0;
  std::string streamPath;
  std::string fullPath;
  std::string believedPath;
  TerminalSize size;
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Every option takes a value, so this test comes before the name is looked at.
    if (i + 1 >= argc) Usage("an option without its value");
    const char* value = argv[++i];
    if (option == "--mode") {
      const auto parsed = ParseDrawMode(value);
      if (!parsed) Usage("unknown mode");
      mode = *parsed;
    } else if (option == "--colors") {
      const auto parsed = ParseColorDepth(value);
      if (!parsed) Usage("unknown colors");
      colors = *parsed;
    } else if (option == "--seconds") {
      seconds = std::atof(value);
    } else if (option == "--frames") {
      limit = static_cast<std::size_t>(std::atol(value));
    } else if (option == "--stream") {
      streamPath = value;
    } else if (option == "--full") {
      fullPath = value;
    } else if (option == "--believed") {
      believedPath = value;
    } else if (option == "--size") {
      // "80x24" gives 80 columns and 24 rows. Only --stream uses the size given here; live play
      // asks the terminal.
      if (std::sscanf(value, "%ux%u", &size.cols, &size.rows) != 2) Usage("bad --size");
    } else if (option == "--cell") {
      if (std::sscanf(value, "%ux%u", &size.cellWidth, &size.cellHeight) != 2) Usage("bad --cell");
    } else {
      Usage("unknown option");
    }
  }
  std::vector<Frame> frames;
  if (!LoadFrames(dir, limit, frames)) Usage("no 320 x 200 frame-NNNNNN.png in the folder");
  if (!streamPath.empty()) {
    if (size.cols == 0 || size.rows == 0) Usage("--stream needs --size");
    // Fixed capabilities instead of detected ones, so the stream does not depend on the terminal
    // it is made in.
    const TerminalChoice choice =
        Resolve(mode, colors, DetectedTerminal{false, false, false, true, true});
    return Stream(frames, choice, size, streamPath, fullPath);
  }
  return Play(frames, mode, colors, seconds, believedPath);
}
