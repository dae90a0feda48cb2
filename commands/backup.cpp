#include "commands/backup.h"

#include "commands/escape.h"
#include "records/record_copy.h"

namespace hb::commands {

std::string backupName(const RecordLayout& layout, const std::tm& at) {
  const std::string_view file = layout.fileName;
  const std::size_t dot = file.rfind('.');
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &at);
  return std::string(file.substr(0, dot)) + stamp + std::string(file.substr(dot));
}

int backUp(const std::filesystem::path& books, const std::filesystem::path& directory, const std::tm& at,
           Output& output) {
  int copies = 0;
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
    const std::filesystem::path to = directory / backupName(kind->layout, at);
    const auto copied = copyRecordFile(books / kind->layout.fileName, to, kind->layout.length);
    if (!copied) {
      output.note(std::string(kind->layout.fileName) + ": no such file in " + printable(books.string()) +
                  ": nothing to copy");
      continue;
    }
    ++copies;
    output.write("wrote " + printable(copied->to.string()) + ", " + std::to_string(copied->bytes) + " bytes, a copy of " +
                 std::string(kind->layout.fileName) + "\n");
  }
  return copies;
}

}  // namespace hb::commands
