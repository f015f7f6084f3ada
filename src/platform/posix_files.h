// The files of platform.h on a POSIX system, shared by both backends: the
// headless one puts its files served from memory in front of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::posix {

int openFileToRead(const char* path, int& error);
std::int64_t fileSize(int handle);
long readFile(int handle, char* buffer, long size, int& error);
void closeFileToRead(int handle);

int createRecordingFile(const char* path, bool replace, int& error);
int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset);
int publishRecordingFile(int handle);
int closeRecordingFile(int handle);

// Creates a new file in the folder of `path` under a name no other file has:
// hidden, and telling whose it is should a crash leave it behind. Its
// descriptor, or -1 with `error` set and `temporary` empty.
int createBeside(const std::string& path, std::string& temporary, int& error);

}  // namespace platform::posix
