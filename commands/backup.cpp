/*
 * Copies each ledger's record file and then the targets file out of the books, and says each copy
 * only once it is written. The count it returns lets the caller tell books with nothing in them
 * from a finished backup.
 */
#include "commands/backup.h"

#include "commands/escape.h"
#include "commands/wording.h"
#include "records/copy_name.h"
#include "records/record_copy.h"
#include "records/targets_file.h"

namespace hb {

int backUp(const std::filesystem::path& books, const std::filesystem::path& into, const std::tm& at,
           Output& output) {
  int copies = 0;
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
    const std::filesystem::path to = into / datedCopyName(kind->layout, at);
    const auto copied = copyRecordFile(books / kind->layout.fileName, to, kind->layout.length);
    // No result means the ledger has no file here: that is noted and passed over, so books with a
    // single ledger are still copied.
    if (!copied) {
      output.note(noSuchFile(kind->layout.fileName, books, "nothing to copy"));
      continue;
    }
    ++copies;
    output.write("wrote " + printable(copied->to.string()) + ", " + std::to_string(copied->bytes) + " bytes, a copy of " +
                 std::string(kind->layout.fileName) + "\n");
  }
  if (const std::optional<std::string> targets = readTargetsFile(books)) {
    // A view of the string's own bytes, not a copy of them: targets has to stay alive until
    // writeCopy is done.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(targets->data()), targets->size());
    const std::filesystem::path to = writeCopy(bytes, into / datedCopyName(kTargetsFileName, at));
    ++copies;
    output.write("wrote " + printable(to.string()) + ", " + std::to_string(bytes.size()) + " bytes, a copy of " +
                 std::string(kTargetsFileName) + "\n");
  }
  return copies;
}

}  // namespace hb
