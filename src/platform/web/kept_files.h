// A page forgets its files when it closes, so the files the player saves in
// the page's kept folder are kept in the browser's storage too (its
// localStorage, byte for byte) and put back at the next start.
#pragma once

namespace platform::web {

// The page's folder whose files outlive the page.
inline constexpr const char* kKeptFolder = "/kept";

// Makes the kept folder and puts back the files the browser keeps, before
// anything reads them.
void restoreKeptFiles();

}  // namespace platform::web
