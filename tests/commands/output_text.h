// What a command writes to its Output, read back whole: the output goes to
// a file in memory as it would to standard output, its notes are dropped.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/output.h"

namespace hb::test {

template <class Write>
std::string outputText(Write&& write) {
  const int fd = ::memfd_create("homebooks-output", MFD_CLOEXEC);
  std::FILE* err = std::fopen("/dev/null", "w");
  if (fd < 0 || err == nullptr) std::abort();
  Output output(fd, err);
  write(output);
  output.finish();
  std::fclose(err);
  std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  if (::pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  ::close(fd);
  return text;
}

}  // namespace hb::test
