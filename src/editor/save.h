// Writing the document to its file: whole or not at all. The text goes to a
// new file beside it, which takes the file's name only once it is complete,
// so a failure at any point leaves the old file as it was.
#pragma once

#include <string>

#include "editor/document.h"

// 0, or the errno of what failed.
int writeDocument(const Document& document);

// Why a save failed, in words for the screen.
std::string failureReason(int error);
