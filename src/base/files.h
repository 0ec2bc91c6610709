// base/files.h: opening the files that commands and settings name, regular files only.
#pragma once
#include <cstdio>

// Why OpenRegularFile gave no file.
enum FileRefusal : int { FileOpened = 0, FileUnavailable = 1, FileNotRegular = 2 };

// Opens name with the stdio mode ("r", "rb", "a", "a+", "w", "r+b", "w+b", ...) when it is a
// regular file, or for the modes that create one, when nothing exists under the name yet. A FIFO,
// a device or a directory is refused: the open itself never waits for the other end of a FIFO,
// and no read meets a file without end such as the zero device. nullptr on refusal, with the
// reason in refusal when it is given.
std::FILE* OpenRegularFile(const char* name, const char* mode, int* refusal = nullptr);
