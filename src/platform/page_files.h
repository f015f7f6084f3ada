// A page forgets its files when it closes, so the files the player saves in
// the page's kept folder are kept in the browser's storage too (its
// localStorage, byte for byte) and put back at the next start. Only the
// page's backend (src/platform/web/kept_files.cpp) has them: the desktop's
// files outlive the program anyway.
#pragma once

namespace platform::page {

// The page's folder whose files outlive the page.
inline constexpr const char* kKeptFolder = "/kept";

// Makes the kept folder and puts back the files the browser keeps, before
// anything reads them.
void restoreKeptFiles();

}  // namespace platform::page
