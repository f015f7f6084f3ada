// The files of platform.h on a POSIX system, shared by both backends: the
// headless one puts its files served from memory in front of them.
#pragma once

#include <sys/stat.h>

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

// The name a save of `path` goes to: the file at the end of its symbolic
// links, even one that does not exist yet, so that the links stay links.
// `path` itself when it is no link.
std::string savedName(const std::string& path);

// Gives the new file `fd` the owner, group and permissions of the file it
// replaces, as far as this process may: a file saved by its group or by
// root stays its owner's.
void keepOwnerAndMode(int fd, const struct stat& replaced);

}  // namespace platform::posix
