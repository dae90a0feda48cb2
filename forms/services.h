// What a screen of the program works with: the console, the screen images,
// the directory that holds the record files, and how to wait while another
// program holds the lock of one.
#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.h"
#include "forms/cells.h"
#include "records/lock_wait.h"
#include "screens/screen_image.h"

namespace hb {

struct Services {
  Console& console;
  const ScreenLibrary& screens;
  std::filesystem::path books;  // the directory of the record files
  // None: the lock is waited for in flock (RecordFile), as a program with no
  // signals to answer may.
  LockWait* lockWait = nullptr;

  void loadScreen(std::string_view name, Placement placement = Placement::PageStart) {
    placeScreenImage(console.page(), screens.load(name), placement);
  }

  // The cells of a run as the image shows them, over whatever was written
  // there since it was loaded.
  void putBack(std::string_view name, CellRun run) {
    Page image;
    placeScreenImage(image, screens.load(name), Placement::PageStart);
    for (int col = run.at.col; col < run.at.col + run.width && col <= kCols; ++col)
      console.page().at({run.at.row, col}) = image.at({run.at.row, col});
  }
};

}  // namespace hb
