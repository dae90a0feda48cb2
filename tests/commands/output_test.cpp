// A command's output on real file descriptors: all of it arrives however
// the writes are cut short, what cannot be written is a failure, and a note
// comes after what was written before it, one left to wait at the latest
// at the end.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "commands/output.h"
#include "console/service_failure.h"

namespace hb {
namespace {

std::string readAll(int fd) {
  std::string text;
  char chunk[512];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (got > 0) text.append(chunk, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  return text;
}

TEST(CommandOutput, ArrivesWholeThroughWritesCutShortBySignals) {
  // A small pipe read slowly keeps the writes waiting, and a timer signal
  // that does not restart them cuts each one short or off.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  struct sigaction tick = {}, before = {};
  tick.sa_handler = [](int) {};
  ::sigaction(SIGALRM, &tick, &before);
  std::string expected;
  for (int row = 0; expected.size() < 6 * Output::kBufferSize; ++row) expected += "row " + std::to_string(row) + "\n";

  std::string received;
  std::thread reader([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    received = readAll(pipeEnds[0]);
  });
  const itimerval every{{0, 200}, {0, 200}};
  ::setitimer(ITIMER_REAL, &every, nullptr);
  std::FILE* err = std::fopen("/dev/null", "w");
  {
    Output output(pipeEnds[1], err);
    for (std::size_t at = 0; at < expected.size(); at += 1000) output.write(expected.substr(at, 1000));
    output.finish();
  }
  const itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  ::close(pipeEnds[1]);
  reader.join();
  ::close(pipeEnds[0]);
  std::fclose(err);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(CommandOutput, AFullDiskIsAFailureAndTheNoteOfItStillGoesOut) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  std::FILE* err = std::tmpfile();
  Output output(full, err);
  output.write("the first rows\n");
  try {
    output.finish();
    ADD_FAILURE() << "a full disk took the output";
  } catch (const ServiceFailure& failure) {
    EXPECT_STREQ(failure.what(), "standard output: cannot write: No space left on device");
    output.note(failure.what());
  }
  std::rewind(err);
  EXPECT_EQ(readAll(::fileno(err)), "homebooks: standard output: cannot write: No space left on device\n");
  std::fclose(err);
  ::close(full);
}

TEST(CommandOutput, ANoteComesAfterWhatWasWrittenBeforeIt) {
  // Standard output and error into one pipe, as 2>&1 puts them.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::FILE* err = ::fdopen(::dup(pipeEnds[1]), "w");
  {
    Output output(pipeEnds[1], err);
    output.write("a row\n");
    output.note("about the row");
    output.put(64, [](char* at) { return std::copy_n("another\n", 8, at); });
    output.noteLater("about another");
    output.write("the last\n");
    output.finish();
  }
  std::fclose(err);
  ::close(pipeEnds[1]);
  EXPECT_EQ(readAll(pipeEnds[0]),
            "a row\nhomebooks: about the row\nanother\nthe last\nhomebooks: about another\n");
  ::close(pipeEnds[0]);
}

// Results and notes are written in place, each in a buffer of their own;
// a text or a note longer than it is given room, after what came before it.
TEST(CommandOutput, APieceLongerThanItsBufferArrivesWholeAfterWhatCameBeforeIt) {
  std::FILE* err = std::tmpfile();
  std::FILE* out = std::tmpfile();
  const std::string longNote(3 * Output::kBufferSize, 'x'), longText(3 * Output::kBufferSize, 'y');
  {
    Output output(::fileno(out), err);
    output.noteLater("before");
    output.noteLater(longNote);
    output.noteLater("after");
    output.write("before\n");
    output.write(longText);
    output.write("after\n");
    output.finish();
  }
  std::rewind(err);
  EXPECT_EQ(readAll(::fileno(err)), "homebooks: before\nhomebooks: " + longNote + "\nhomebooks: after\n");
  std::rewind(out);
  EXPECT_TRUE(readAll(::fileno(out)) == "before\n" + longText + "after\n");
  std::fclose(err);
  std::fclose(out);
}

}  // namespace
}  // namespace hb
