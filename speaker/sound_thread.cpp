/*
 * Passes tones from the caller to one detached worker through a queue guarded by a mutex and a
 * condition variable. The worker opens the sink, takes tones in order and counts those played.
 * Both sides share ownership of the state, so neither must outlive the other.
 */
#include "speaker/sound_thread.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace hb {

// Everything the thread touches, kept alive by the thread itself for as
// long as it runs, however long after the SoundThread has gone.
struct SoundThread::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Tone> queue;
  std::uint64_t queued = 0;
  std::atomic<std::uint64_t> played{0};
  std::atomic<bool> failed{false};
  std::atomic<bool> stop{false};
  bool finishing = false;
  bool ended = false;

  void run(const OpenSink& open);
  void end(bool failure);
};

void SoundThread::Shared::end(bool failure) {
  std::lock_guard lock(mutex);
  if (failure) failed = true;
  ended = true;
  changed.notify_all();
}

void SoundThread::Shared::run(const OpenSink& open) {
  std::unique_ptr<SoundSink> sink = open();
  if (!sink) return end(true);
  for (;;) {
    std::unique_lock lock(mutex);
    // Finishing doesn't end the wait's work early: tones still queued are played first, and only
    // an empty queue leads to the drain.
    changed.wait(lock, [&] { return stop || finishing || !queue.empty(); });
    if (stop) break;
    if (queue.empty()) {
      lock.unlock();
      sink->finish();
      break;
    }
    const Tone tone = queue.front();
    queue.pop_front();
    // Played unlocked, so a blocked device never holds up callers queueing tones or setting stop.
    lock.unlock();
    if (!sink->play(tone, stop)) return end(true);
    ++played;
    changed.notify_all();
  }
  sink.reset();
  end(false);
}

SoundThread::SoundThread(OpenSink open) : shared_(std::make_shared<Shared>()) {
  sigset_t all, previous;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so signals are blocked before it exists and restored
  // afterwards.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread([shared = shared_, open = std::move(open)] { shared->run(open); }).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

SoundThread::~SoundThread() {
  std::lock_guard lock(shared_->mutex);
  shared_->stop = true;
  shared_->changed.notify_all();
}

std::uint64_t SoundThread::play(const Tone& tone) {
  std::lock_guard lock(shared_->mutex);
  shared_->queue.push_back(tone);
  shared_->changed.notify_all();
  // Comparable with played(): the third tone returns 3, and is done once played() reaches 3.
  return ++shared_->queued;
}

std::uint64_t SoundThread::played() const { return shared_->played; }

bool SoundThread::failed() const { return shared_->failed; }

void SoundThread::finish(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->finishing = true;
  shared_->changed.notify_all();
  // Waits for ended, not an empty queue, as the last tone may still be sounding.
  shared_->changed.wait_for(lock, limit, [&] { return shared_->ended; });
}

}  // namespace hb
