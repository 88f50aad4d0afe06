// The run archive's schema: the text of app/ArchiveSchema.sql, compiled into
// the program by the build (builds with SQLite only). It sets the archive's
// application id and version and makes its tables.
#pragma once

extern const char* const ARCHIVE_SCHEMA;
