// What a path names, asked before a reader opens it: a FIFO or a device
// would block or never end, a folder is no file at all.
#pragma once

enum class FileKind { MISSING, REGULAR, FOLDER, OTHER };

// The kind of file the path leads to (symbolic links followed).
FileKind KindOfFile(const char* path);
