#include "screens/screen_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "console/posix.h"
#include "console/service_failure.h"

#ifndef HOMEBOOKS_SCREEN_DIR
#define HOMEBOOKS_SCREEN_DIR ""
#endif

namespace hb {
namespace {

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Reads a file's bytes, as many as a header can describe, so that a huge
// file cannot exhaust memory; false when there is no such file. Only a
// regular file is read: a directory or a device in an image's place is a
// ServiceFailure naming it, and a pipe there cannot block the program.
bool readImageFile(const std::filesystem::path& path, const std::string& name, std::vector<std::uint8_t>& out) {
  constexpr std::size_t kMostBytes = kScreenImageHeader + 0xFFFF;
  FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    failWithErrno(name, "cannot load screen image", errno);
  }
  FileRead read = readRegularFile(fd.get(), kMostBytes);
  if (read.error != 0) failWithErrno(name, "cannot load screen image", read.error);
  if (!read.regular) {
    struct stat st{};
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) failWithErrno(name, "cannot load screen image", EISDIR);
    throw ServiceFailure(name + ": cannot load screen image: not a regular file");
  }
  out.assign(read.bytes.begin(), read.bytes.end());
  return true;
}

// A directory as the user would look for it: absolute, without a trailing "/.".
std::string shownDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path shown = std::filesystem::absolute(dir, ec).lexically_normal();
  if (ec) return dir.string();
  std::string text = shown.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The report of an image found nowhere: every directory searched, in the
// order searched, and what puts the images where the program looks.
std::string notFoundReport(const std::string& name, const std::vector<std::filesystem::path>& directories) {
  std::string report = name + ": cannot load screen image: " + std::strerror(ENOENT) + " in any of:";
  for (const auto& dir : directories) report += "\n  " + shownDirectory(dir);
  report += "\nInstall the screen images with homebooks (cmake --install, or its package),"
            "\nor put them into one of these directories.";
  return report;
}

}  // namespace

ScreenImage parseScreenImage(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < kScreenImageHeader)
    throw ServiceFailure(name + ": not a screen image: " + std::to_string(bytes.size()) +
                         " bytes, too short for its 7-byte header");
  if (bytes[0] != kScreenImageMark)
    throw ServiceFailure(name + ": not a screen image: its first byte is not FDh");
  ScreenImage image;
  image.segment = le16(bytes, 1);
  image.offset = le16(bytes, 3);
  std::size_t length = le16(bytes, 5);
  std::size_t present = std::min(length, bytes.size() - kScreenImageHeader);
  image.data.assign(bytes.begin() + kScreenImageHeader, bytes.begin() + static_cast<std::ptrdiff_t>(kScreenImageHeader + present));
  return image;
}

std::vector<std::uint8_t> encodeScreenImage(const ScreenImage& image) {
  const std::size_t n = std::min<std::size_t>(image.data.size(), 0xFFFF);
  std::vector<std::uint8_t> out(kScreenImageHeader + n);
  auto put16 = [&](std::size_t at, std::size_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  out[0] = kScreenImageMark;
  put16(1, image.segment);
  put16(3, image.offset);
  put16(5, n);
  std::copy_n(image.data.begin(), n, out.begin() + kScreenImageHeader);
  return out;
}

void placeScreenImage(Page& page, const ScreenImage& image, Placement placement) {
  std::size_t start = placement == Placement::HeaderOffset ? image.offset : 0;
  for (std::size_t i = 0; i < image.data.size() && start + i < kPageBytes; ++i)
    page.setByte(start + i, image.data[i]);
}

ScreenLibrary ScreenLibrary::forProgram(const std::filesystem::path& currentDirectory) {
  std::vector<std::filesystem::path> dirs{currentDirectory};
  // The installed directory is often the one beside the program too; it is
  // searched, and named in a failure, once.
  auto add = [&dirs](std::filesystem::path dir) {
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
  };
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    add(exe.parent_path() / "screens");
    add(exe.parent_path().parent_path() / "share" / "homebooks" / "screens");
  }
  if (std::strlen(HOMEBOOKS_SCREEN_DIR) > 0) add(HOMEBOOKS_SCREEN_DIR);
  return ScreenLibrary(std::move(dirs));
}

ScreenImage ScreenLibrary::load(std::string_view name) const {
  std::string file(name);
  std::vector<std::uint8_t> bytes;
  // Only a missing file passes the search on: an image the user put in the
  // current directory that cannot be read is reported, not quietly replaced
  // by the installed one.
  for (const auto& dir : directories_)
    if (readImageFile(dir / file, file, bytes)) return parseScreenImage(bytes, file);
  throw ServiceFailure(notFoundReport(file, directories_));
}

}  // namespace hb
