#pragma once

// The rewrite of a file where it is, for a file that a replacement would
// take from its other names or its owner: under a journal beside it
// (journal.h), so that any ending leaves the old content or the new.

#include <source_location>
#include <string>

#include "model/byte_stream.h"

namespace kinroll::system::file_io {

// Rewrites `target` (the end of the links of `name`, as the program named it)
// with the content, made anew for each of its writes, never held whole.
// `mode` is the file's: its journal is readable by whoever may read it.
void rewrite_in_place(const std::string& name, const std::string& target,
                      const model::ByteSource& content, unsigned mode,
                      std::source_location location);

}  // namespace kinroll::system::file_io
