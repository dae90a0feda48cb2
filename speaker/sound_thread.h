// A player of its own: tones queued by the program's thread and played in
// order on a sound thread, so that the program's thread never waits on a
// device. A device may block anywhere, even in its opening (a file plugin's
// FIFO, a hung sound server); the thread is then left to itself, never
// joined, and the program goes on without it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "speaker/tone_synthesis.h"

namespace hb {

// What plays the tones, called on the sound thread only.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Plays the tone, returning once the device holds all of it or stop is
  // set; false when the device failed.
  virtual bool play(const Tone& tone, const std::atomic<bool>& stop) = 0;
  // Lets what the device holds play out.
  virtual void finish() {}
};

class SoundThread {
 public:
  // Opens the sink on the sound thread; a sink that does not open fails
  // the thread.
  using OpenSink = std::function<std::unique_ptr<SoundSink>()>;

  // Starts the thread with every signal blocked in it, so that the signals
  // the program answers reach the program's thread.
  explicit SoundThread(OpenSink open);
  // Cuts what is queued and leaves the thread to end on its own.
  ~SoundThread();
  SoundThread(const SoundThread&) = delete;
  SoundThread& operator=(const SoundThread&) = delete;

  // Queues the tone; it is the n-th queued, counted from 1.
  std::uint64_t play(const Tone& tone);
  // How many of the tones queued the device holds so far.
  std::uint64_t played() const;
  // The sink did not open or failed.
  bool failed() const;
  // Waits up to the limit for what is queued to play out, then cuts the
  // rest; returns at once when the thread has failed.
  void finish(std::chrono::milliseconds limit);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace hb
