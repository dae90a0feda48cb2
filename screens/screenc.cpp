// screenc: compiles a screen source to the screen image file the program
// loads, and turns an image file back into a source for editing.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "screens/screen_source.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error(path + ": cannot be written");
}

int usage() {
  std::cerr << "usage: screenc compile SOURCE IMAGE\n"
               "       screenc decompile IMAGE SOURCE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string command = argv[1], in = argv[2], out = argv[3];
  if (command != "compile" && command != "decompile") return usage();
  try {
    const std::string input = readFile(in);
    if (command == "compile") {
      auto bytes = hb::compileScreenSource(input, in);
      writeFile(out, std::string(bytes.begin(), bytes.end()));
    } else {
      std::vector<std::uint8_t> bytes(input.begin(), input.end());
      writeFile(out, hb::decompileScreenImage(bytes, in));
    }
  } catch (const hb::SourceError& e) {
    // "file:line: what", the form editors jump from.
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "screenc: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
